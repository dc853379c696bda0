#include "listing/CatalogueHtmlPage.h"

#include "listing/Catalogue.h"

namespace talvex {

namespace {

// Colours come from variables so one block switches the page to dark. Folders
// off screen skip their layout (content-visibility), which keeps a search that
// opens thousands of folders quick; the print forces everything open (here for
// browsers that style a folder's contents, by script before printing for the
// rest) and shows rows a search has hidden, as the printout has no search box
// to explain them. A browser that does not know a selector drops its whole
// rule, so the folder's contents get a rule of their own.
constexpr char kStyle[] = R"css(
:root{color-scheme:light dark;--fg:#1a1a1a;--bg:#fff;--mute:#555;--line:#ccc;--row:#f1f1f1;--warn:#a30000}
@media (prefers-color-scheme:dark){:root{--fg:#e8e8e8;--bg:#121212;--mute:#b4b4b4;--line:#3c3c3c;--row:#232323;--warn:#ff9c9c}}
body{margin:0 1em 2em;font:15px/1.4 system-ui,sans-serif;color:var(--fg);background:var(--bg)}
header{position:sticky;top:0;z-index:1;padding:.4em 0;background:var(--bg);border-bottom:1px solid var(--line)}
h1{margin:.2em 0;font-size:1.3em;overflow-wrap:anywhere}
header p{margin:.2em 0}
.meta,.tot{color:var(--mute)}
.stop{color:var(--warn);font-weight:bold}
#q{font:inherit;width:min(30em,70%);padding:.15em .4em}
#hits{margin-left:.6em;color:var(--mute)}
details{margin-left:1.3em;content-visibility:auto;contain-intrinsic-size:auto 1.5em}
details.root{margin-left:0}
summary{cursor:pointer;padding:.1em 0}
summary .n{font-weight:600;overflow-wrap:anywhere}
summary .tot{display:inline;margin-left:.8em;font-size:.9em}
p.tot{margin:.1em 0 .3em 1.3em;font-size:.9em}
table{border-collapse:collapse;table-layout:fixed;margin-left:1.3em;width:calc(100% - 1.3em)}
td{padding:.05em .4em;border-bottom:1px solid var(--line);vertical-align:top}
td:first-child{overflow-wrap:anywhere}
tr:hover td{background:var(--row)}
td.x{font-style:italic}
@media print{
body{margin:0;font-size:10pt;color:#000;background:#fff}
header{position:static}
.search{display:none}
details{content-visibility:visible}
details::details-content{content-visibility:visible;display:block}
tr[hidden]{display:table-row}
details[hidden]{display:block}
tr:hover td{background:none}
}
)css";

// Indexes the tree once, after parsing: the files' and folders' lowercase
// names in arrays, so each keystroke runs over plain strings, and writes to
// the page only where a row or folder changes. The page is ready before the
// files are indexed: that goes on in slices between other work, and a search
// that comes first finishes it at once. Typing is coalesced to one filter a
// frame. A folder's totals arrive after its contents; they move into its
// summary line here. <html data-ready>, data-indexed and data-search tell
// when the page is set up, its files indexed, and which search it shows.
constexpr char kScript[] = R"js(
(function () {
"use strict";
var files = [], fileNames = [], fileFolder = [], fileShown = [], foldersIndexed = 0;
var folders = [], folderNames = [], folderParent = [];
var openBefore = null, openForPrint = null, applied = "", pending = false, box, hits;
var SHOW = 1, OPEN = 2;
function init() {
  // A static list: a live one would be walked afresh after each move below.
  var all = document.querySelectorAll("#tree details"), totals = [];
  for (var i = 0; i < all.length; i++) {
    var d = all[i], summary = d.firstElementChild, up = d.parentElement.closest("details");
    d.talvexIndex = i;
    folders.push(d);
    folderNames.push(summary.textContent.toLowerCase());
    folderParent.push(up ? up.talvexIndex : -1);
    var last = d.lastElementChild;
    if (last !== summary && last.className === "tot") totals.push(summary, last);
  }
  for (i = 0; i < totals.length; i += 2) totals[i].appendChild(totals[i + 1]);
  var header = document.querySelector("header");
  ["total", "stopped"].forEach(function (id) {
    var e = document.getElementById(id);
    if (e) header.appendChild(e);
  });
  box = document.getElementById("q");
  hits = document.getElementById("hits");
  box.addEventListener("input", schedule);
  window.addEventListener("beforeprint", function () {
    openForPrint = folders.map(function (d) { return d.open; });
    folders.forEach(function (d) { d.open = true; });
  });
  window.addEventListener("afterprint", function () {
    if (openForPrint) folders.forEach(function (d, i) { d.open = openForPrint[i]; });
    openForPrint = null;
  });
  document.documentElement.dataset.ready = "1";
  if (box.value) schedule();
  setTimeout(indexSlice, 0);
}
function indexFolder(i) {
  var table = folders[i].firstElementChild.nextElementSibling;
  if (!table || table.tagName !== "TABLE") return;
  for (var r = 0, rows = Array.prototype.slice.call(table.rows); r < rows.length; r++) {
    files.push(rows[r]);
    fileNames.push(rows[r].firstElementChild.textContent.toLowerCase());
    fileFolder.push(i);
    fileShown.push(1);
  }
}
function indexDone() {
  performance.mark("talvex-indexed");
  document.documentElement.dataset.indexed = "1";
}
function indexSlice() {
  if (foldersIndexed === folders.length) return;
  var until = performance.now() + 25;
  while (foldersIndexed < folders.length && performance.now() < until) indexFolder(foldersIndexed++);
  if (foldersIndexed < folders.length) setTimeout(indexSlice, 0); else indexDone();
}
function indexAll() {
  if (foldersIndexed === folders.length) return;
  while (foldersIndexed < folders.length) indexFolder(foldersIndexed++);
  indexDone();
}
function schedule() {
  if (pending) return;
  pending = true;
  requestAnimationFrame(apply);
}
function apply() {
  pending = false;
  indexAll();
  var q = box.value.toLowerCase();
  if (q !== applied) {
    if (q) filter(q); else clear();
    applied = q;
  }
  document.documentElement.dataset.search = q;
}
// A file shows when its name holds the search or it lies in a folder whose
// name does; a folder shows when it or something in it shows, and opens when
// something in it matches by its own name.
function filter(q) {
  var n = folders.length, flag = new Uint8Array(n), under = new Uint8Array(n);
  var count = 0, i, p;
  if (openBefore === null) openBefore = folders.map(function (d) { return d.open; });
  for (i = 1; i < n; i++) {
    if (folderNames[i].indexOf(q) >= 0) { under[i] = 2; count++; }
    else if (under[folderParent[i]]) under[i] = 1;
  }
  for (i = 0; i < files.length; i++) {
    var own = fileNames[i].indexOf(q) >= 0, f = fileFolder[i], show = own || under[f] ? 1 : 0;
    if (own) { count++; flag[f] |= OPEN; }
    if (show) flag[f] |= SHOW;
    if (show !== fileShown[i]) { fileShown[i] = show; files[i].hidden = !show; }
  }
  for (i = n - 1; i > 0; i--) {
    if (under[i]) flag[i] |= SHOW;
    p = folderParent[i];
    flag[p] |= flag[i] & (SHOW | OPEN);
    if (under[i] === 2) flag[p] |= SHOW | OPEN;
  }
  for (i = 1; i < n; i++) {
    var d = folders[i], hide = !(flag[i] & SHOW), open = (flag[i] & OPEN) !== 0;
    if (d.hidden !== hide) d.hidden = hide;
    if (d.open !== open) d.open = open;
  }
  if (n) folders[0].open = true;
  hits.textContent = count ? count.toLocaleString("de-DE") + " Treffer" : "Nichts gefunden";
}
function clear() {
  for (var i = 0; i < files.length; i++) {
    if (!fileShown[i]) { fileShown[i] = 1; files[i].hidden = false; }
  }
  folders.forEach(function (d, j) {
    d.hidden = false;
    if (openBefore) d.open = openBefore[j];
  });
  openBefore = null;
  hits.textContent = "";
}
document.addEventListener("DOMContentLoaded", init);
})();
)js";

} // namespace

QByteArray htmlCatalogueStyle(quint32 columns)
{
    QByteArray style(kStyle);
    // The cells after the name are the size's and the date's, as far as shown.
    int cell = 1;
    if (columns & ColumnSize) {
        ++cell;
        style += "td:nth-child(" + QByteArray::number(cell) +
                 "){width:6.5em;text-align:right;white-space:nowrap}\n";
    }
    if (columns & ColumnDate) {
        ++cell;
        style += "td:nth-child(" + QByteArray::number(cell) + "){width:9em;white-space:nowrap}\n";
    }
    return style;
}

QByteArray htmlCatalogueScript()
{
    return QByteArray(kScript);
}

} // namespace talvex
