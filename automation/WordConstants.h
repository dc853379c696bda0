#pragma once

// The word processor's constants the export and the backends agree on.
namespace talvex::automation::word {

// View.SplitSpecial
constexpr int wdPaneNone = 0;
// View.Type
constexpr int wdNormalView = 1;
constexpr int wdOutlineView = 2;
constexpr int wdPrintView = 3;
constexpr int wdWebView = 6;
// View.SeekView
constexpr int wdSeekMainDocument = 0;
constexpr int wdSeekCurrentPageHeader = 9;
// Selection.EndKey
constexpr int wdStory = 6;

} // namespace talvex::automation::word
