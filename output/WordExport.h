#pragma once

#include "automation/Automation.h"

// The steps of handing text to the word processor. Every member path starts
// afresh at the application object; no other object of the word processor is
// kept between steps.
namespace talvex {

// Starts a session: creates the application object into wordApp, sets
// sessionOpen and adds a document. When one of these fails the user is told
// that the word processor cannot be opened; false then, and sessionOpen keeps
// the value it had reached.
bool startWordSession(automation::Value &wordApp, int &sessionOpen);

// A new document's set-up: one pane, print layout, the page header with the
// date, the body's font size.
void prepareWordDocument(const automation::Value &wordApp);

// Whether the word processor still answers; when not, the user is told.
bool wordStillAnswers(const automation::Value &wordApp);

// Pastes the clipboard at the document's end and starts a new paragraph.
void pasteAtWordDocumentEnd(const automation::Value &wordApp);

// Shows a hidden word processor, hides a shown one; the caption for the
// button that does it.
QString toggleWordVisibility(const automation::Value &wordApp);

// Run by the close sequence while the program has a session of its own:
// brings a hidden document window back for the user.
void closeTimeWordStep(const automation::Value &wordApp);

} // namespace talvex
