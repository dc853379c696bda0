#!/usr/bin/env python3
"""Reads an HTML catalogue back with Python's own HTML parser and prints what
it found as JSON: the tree of folders with their files' cells, the header and
footer texts, tags that do not close in order, and anything the page would
load from outside itself."""

import json
import re
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}
LOADING = {"src", "href", "action", "formaction", "poster", "srcset", "data", "background",
           "manifest", "ping", "xlink:href"}
URL_IN_CSS = re.compile(r"url\(\s*['\"]?([^'\")\s]*)|@import\s+['\"]?([^'\";\s]*)", re.I)


def inside_page(url):
    return url.startswith("#") or url.lower().startswith("data:")


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.doctype = None
        self.lang = None
        self.texts = {}  # title, h1, meta, total, stopped
        self.errors = []
        self.external = []
        self.stack = []  # [tag, attrs, text]
        self.folders = []  # open folders, innermost last
        self.root = None

    def handle_decl(self, decl):
        self.doctype = decl

    def check_css(self, css):
        for match in URL_IN_CSS.finditer(css):
            url = match.group(1) or match.group(2) or ""
            if not inside_page(url):
                self.external.append(url)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for name, value in attrs.items():
            if name in LOADING and not inside_page(value or ""):
                self.external.append(f"{tag} {name}={value}")
            if name == "style":
                self.check_css(value or "")
        if tag == "html":
            self.lang = attrs.get("lang")
        elif tag == "input":
            self.texts["search"] = attrs.get("placeholder")
        elif tag == "details":
            folder = {"name": None, "title": None, "open": "open" in attrs, "files": [],
                      "totals": None, "folders": []}
            if self.folders:
                self.folders[-1]["folders"].append(folder)
            elif self.root is None:
                self.root = folder
            else:
                self.errors.append("second root folder")
            self.folders.append(folder)
        elif tag == "tr" and self.folders:
            self.folders[-1]["files"].append([])
        if tag not in VOID:
            self.stack.append([tag, attrs, []])

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.handle_endtag(tag)

    def handle_data(self, data):
        for element in self.stack:
            element[2].append(data)

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1][0] != tag:
            self.errors.append(f"</{tag}> closes {self.stack[-1][0] if self.stack else 'nothing'}")
            return
        _, attrs, parts = self.stack.pop()
        text = " ".join("".join(parts).split())
        parent = self.stack[-1][0] if self.stack else None
        cls = attrs.get("class")
        if tag == "style":
            self.check_css("".join(parts))
        elif tag == "script" and "src" in attrs:
            self.external.append("script src")
        elif tag == "details":
            self.folders.pop()
        elif tag == "span" and cls == "n" and parent == "summary":
            self.folders[-1]["name"] = "".join(parts)
            self.folders[-1]["title"] = attrs.get("title")
        elif tag == "td" and self.folders:
            cell = "".join(parts)
            if attrs.get("title") is not None:
                cell += "|" + attrs["title"]
            self.folders[-1]["files"][-1].append(cell)
        elif tag == "p" and cls == "tot" and parent == "details":
            self.folders[-1]["totals"] = text
        elif tag in ("title", "h1"):
            self.texts[tag] = text
        elif tag == "p" and cls == "meta":
            self.texts["meta"] = text
        elif tag == "p" and attrs.get("id") in ("total", "stopped"):
            self.texts[attrs["id"]] = text


def main():
    with open(sys.argv[1], "rb") as page:
        html = page.read().decode("utf-8")  # not UTF-8: an exception, the test fails
    reader = Reader()
    reader.feed(html)
    reader.close()
    if reader.stack:
        reader.errors.append("left open: " + " ".join(e[0] for e in reader.stack))
    json.dump({"doctype": reader.doctype, "lang": reader.lang, "texts": reader.texts,
               "errors": reader.errors, "external": reader.external,
               "root": reader.root}, sys.stdout, ensure_ascii=False)


main()
