#pragma once

#include "listing/RunControl.h"

#include <QStringList>

#include <optional>

namespace talvex {

// Shown instead of a run when the filter is empty; the tree listing shows it too.
QString noFilterText();

// Put into the text window before a folder contents run's lines.
QStringList contentsHeaderLines();

// Added after a folder contents run's lines when a stop ended it.
QStringList contentsStopLines();

// The opening warning of a tree run.
QString treeWarningText();
// Asked when the window already holds more than 16000 lines and is not cleared anyway.
std::optional<QString> manyLinesQuestion(int windowLineCount);
// Shown when a run counted more than 60000 names, before they reach the window.
std::optional<QString> manyNamesNotice(qint32 nameCount);
// What the window shows while the walk runs.
QStringList treeWaitNotice();
// Added after the tree's lines; the last one tells who stopped the run.
QStringList treeClosingLines(Stop stopState);

} // namespace talvex
