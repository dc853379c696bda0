#pragma once

// Looks at the LibreOffice processes started with a given HOME, from outside:
// reads back the Writer document such an office holds through a UNO connection
// of its own, and ends the offices again.

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

struct WriterContent
{
    // The header of the page style the body starts with; empty when it has none.
    QString header;
    // The texts of the body's paragraphs.
    QStringList paragraphs;
    // The character height of every piece of text in the body, and that of
    // every empty paragraph (what typing there would get).
    QList<double> charHeights;
};

// Makes the folder the HOME of the offices this process starts, so that they
// keep their profile there, and takes away what would point them elsewhere
// (XDG folders, a Wayland display, and the X display unless kept): without a
// display they run headless.
void useOfficeHome(const QString &home, bool keepDisplay = false);

// The offices whose environment has HOME set to the folder.
QList<pid_t> officeProcesses(const QString &home);

// The name of the pipe an office under the folder accepts UNO connections on;
// empty when there is none.
QString officePipeName(const QString &home);

// Reads the Writer document of the office under the folder (the last one it
// lists when it holds several). False with *error set when that fails.
bool readWriterDocument(const QString &home, WriterContent *content, QString *error);

// Closes every Writer document of the office under the folder as a user
// would; the office goes on running.
bool closeWriterDocuments(const QString &home, QString *error);

// Ends every office under the folder as a user would: closes its documents
// without saving and quits it, so that it leaves its profile as a quit does;
// one still there after some seconds is killed. False when it had to be.
bool endOffices(const QString &home);

// Kills every office under the folder, each with its whole process group, and
// waits until they are gone. False when one is still there after some seconds.
bool killOffices(const QString &home);
