/*
 * Reaches a running office through a UNO remote bridge to read or close the Writer documents a
 * test made, and finds and ends that office's processes through /proc. Offices are told apart by
 * the HOME their processes run with: useOfficeHome() sets it, officeProcesses() matches it, and
 * officePipeName() reads the pipe name the office accepts connections on. withWriterDocuments()
 * builds a bridge over that pipe from the local context that localContext() makes once, hands the
 * remote desktop's Writer documents to readWriterDocument() or closeWriterDocuments(), and
 * disposes the bridge. endOffices() asks the office to quit and falls back to killOffices(), which
 * signals until no matching process is left.
 */
#include "support/OfficeDocument.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <functional>
#include <unistd.h>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

// The whole contents of a /proc file of that process; empty when the process is gone or the file
// cannot be read.
QByteArray procFile(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString fromUno(const OUString &string)
{
    // OUString and QString both hold UTF-16 units, so the units are copied as they are, with no
    // conversion.
    return QString(reinterpret_cast<const QChar *>(string.getStr()), string.getLength());
}

OUString toUno(const QString &string)
{
    // The reverse of fromUno: the same UTF-16 units, with the length taken from the QString.
    return OUString(reinterpret_cast<const sal_Unicode *>(string.utf16()), string.size());
}

// One for the whole test process, made when first needed and kept.
const Reference<uno::XComponentContext> &localContext()
{
    // The static is built on the first call only; URE_BOOTSTRAP is set only when no value for it
    // is found, so one given from outside wins.
    static const Reference<uno::XComponentContext> context = [] {
        OUString ignored;
        if (!rtl::Bootstrap::get("URE_BOOTSTRAP", ignored)) {
            rtl::Bootstrap::set("URE_BOOTSTRAP",
                                "vnd.sun.star.pathname:" TALVEX_LIBREOFFICE_PROGRAM_DIR
                                "/fundamentalrc");
        }
        // Throws cppu::BootstrapException when the runtime cannot start, which withWriterDocuments
        // catches.
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

// Every component the desktop holds is tried; only those offering XTextDocument are kept, so other
// kinds of document drop out.
QList<Reference<text::XTextDocument>> writerDocuments(const Reference<frame::XDesktop2> &desktop)
{
    QList<Reference<text::XTextDocument>> documents;
    const Reference<container::XEnumeration> components =
        desktop->getComponents()->createEnumeration();
    while (components->hasMoreElements()) {
        const Reference<text::XTextDocument> document(components->nextElement(), UNO_QUERY);
        if (document.is())
            documents.append(document);
    }
    return documents;
}

// A header belongs to a page style, so it is read from the style in force where the text starts;
// empty when that style has its header switched off.
QString headerOf(const Reference<text::XTextDocument> &document)
{
    const Reference<text::XTextCursor> start = document->getText()->createTextCursor();
    start->gotoStart(false);
    OUString pageStyle;
    Reference<beans::XPropertySet>(start, UNO_QUERY_THROW)->getPropertyValue("PageStyleName") >>=
        pageStyle;
    const Reference<container::XNameAccess> styles(
        Reference<style::XStyleFamiliesSupplier>(document, UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles"),
        UNO_QUERY_THROW);
    const Reference<beans::XPropertySet> style(styles->getByName(pageStyle), UNO_QUERY_THROW);
    bool headerOn = false;
    style->getPropertyValue("HeaderIsOn") >>= headerOn;
    if (!headerOn)
        return {};
    const Reference<text::XText> header(style->getPropertyValue("HeaderText"), UNO_QUERY_THROW);
    return fromUno(header->getString());
}

// The property is read as a float; a value of another type leaves 0.
double charHeight(const Reference<uno::XInterface> &object)
{
    float height = 0;
    Reference<beans::XPropertySet>(object, UNO_QUERY_THROW)->getPropertyValue("CharHeight") >>=
        height;
    return height;
}

// Adds one paragraphs entry per body element. An empty paragraph adds its own char height, and a
// paragraph with text adds one height per non-empty portion, so text split into two portions of
// different sizes adds two heights. Elements that are not paragraphs, such as tables, add their
// implementation name in angle brackets and no height.
void readBody(const Reference<text::XTextDocument> &document, WriterContent *content)
{
    const Reference<container::XEnumeration> paragraphs =
        Reference<container::XEnumerationAccess>(document->getText(), UNO_QUERY_THROW)
            ->createEnumeration();
    while (paragraphs->hasMoreElements()) {
        const Reference<uno::XInterface> paragraph(paragraphs->nextElement(), UNO_QUERY_THROW);
        const Reference<lang::XServiceInfo> info(paragraph, UNO_QUERY_THROW);
        if (!info->supportsService("com.sun.star.text.Paragraph")) {
            content->paragraphs.append(
                QStringLiteral("<%1>").arg(fromUno(info->getImplementationName())));
            continue;
        }
        const QString paragraphText =
            fromUno(Reference<text::XTextRange>(paragraph, UNO_QUERY_THROW)->getString());
        content->paragraphs.append(paragraphText);
        if (paragraphText.isEmpty()) {
            content->charHeights.append(charHeight(paragraph));
            continue;
        }
        const Reference<container::XEnumeration> portions =
            Reference<container::XEnumerationAccess>(paragraph, UNO_QUERY_THROW)
                ->createEnumeration();
        while (portions->hasMoreElements()) {
            const Reference<text::XTextRange> portion(portions->nextElement(), UNO_QUERY_THROW);
            // Portions with no text add no height, so heights line up with visible runs.
            if (!portion->getString().isEmpty())
                content->charHeights.append(charHeight(portion));
        }
    }
}

} // namespace

// The office keeps its profile under HOME; the XDG variables and the Wayland display are removed
// so none of them points the office at the test's own settings or session, and DISPLAY goes too
// unless the test keeps it.
void useOfficeHome(const QString &home, bool keepDisplay)
{
    qputenv("HOME", QFile::encodeName(home));
    for (const char *name : {"WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qunsetenv(name);
    if (!keepDisplay)
        qunsetenv("DISPLAY");
}

QList<pid_t> officeProcesses(const QString &home)
{
    // The whole variable is matched, so a home of /tmp/a does not match a process whose HOME is
    // /tmp/ab.
    const QByteArray wanted = "HOME=" + QFile::encodeName(home);
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        // Entries that are not numbers, such as self, are skipped, and so is this process, which
        // carries the same HOME after useOfficeHome().
        if (!isPid || pid == getpid())
            continue;
        const QList<QByteArray> environment = procFile(pid, "environ").split('\0');
        if (!environment.contains(wanted))
            continue;
        // Either name anywhere in the command line counts.
        const QByteArray commandLine = procFile(pid, "cmdline");
        if (commandLine.contains("soffice") || commandLine.contains("oosplash"))
            found.append(pid);
    }
    return found;
}

QString officePipeName(const QString &home)
{
    const QByteArray prefix = "--accept=pipe,name=";
    for (const pid_t pid : officeProcesses(home)) {
        // Arguments in cmdline are separated by NUL bytes.
        for (const QByteArray &argument : procFile(pid, "cmdline").split('\0')) {
            if (argument.startsWith(prefix)) {
                const QByteArray rest = argument.mid(prefix.size());
                // The name ends at the first ';': for --accept=pipe,name=p1;urp; this gives p1.
                return QString::fromLocal8Bit(rest.left(rest.indexOf(';')));
            }
        }
    }
    return {};
}

namespace {

using Documents = QList<Reference<text::XTextDocument>>;

// Connects to the office under the folder on a bridge of our own, hands its
// Writer documents to the work and disposes the bridge again, which ends our
// connection and nothing else.
bool withWriterDocuments(const QString &home, QString *error,
                         const std::function<void(const Documents &)> &work)
{
    // Cleared first, since success is judged by the error being empty at the end.
    error->clear();
    const QString pipe = officePipeName(home);
    if (pipe.isEmpty()) {
        *error = QStringLiteral("no office accepting connections under ") + home;
        return false;
    }
    Reference<lang::XComponent> bridge;
    try {
        const Reference<uno::XComponentContext> &local = localContext();
        // The connector opens the named pipe and the bridge speaks urp over it with no instance
        // provider, so nothing local is offered to the office.
        const Reference<bridge::XBridge> connected =
            bridge::BridgeFactory::create(local)->createBridge(
                OUString(), "urp",
                connection::Connector::create(local)->connect("pipe,name=" + toUno(pipe)), nullptr);
        bridge.set(connected, UNO_QUERY_THROW);
        // The office's own component context, so the desktop made below is the office's, not a
        // local one.
        const Reference<uno::XComponentContext> remote(
            connected->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
        const Documents documents = writerDocuments(frame::Desktop::create(remote));
        // An office with no Writer document fails the call without running the work.
        if (documents.isEmpty())
            *error = QStringLiteral("the office holds no Writer document");
        else
            work(documents);
    } catch (const uno::Exception &exception) {
        *error = QStringLiteral("UNO: ") + fromUno(exception.Message);
    } catch (const cppu::BootstrapException &exception) {
        *error = QStringLiteral("UNO bootstrap: ") + fromUno(exception.getMessage());
    }
    // Disposed on every path once made, also after an exception from the work, so no connection is
    // left behind.
    if (bridge.is())
        bridge->dispose();
    return error->isEmpty();
}

} // namespace

// Reset first, so a failed read leaves the content empty rather than stale.
bool readWriterDocument(const QString &home, WriterContent *content, QString *error)
{
    *content = WriterContent();
    return withWriterDocuments(home, error, [content](const Documents &documents) {
        // The last Writer document in the desktop's list is the one read.
        content->header = headerOf(documents.last());
        readBody(documents.last(), content);
    });
}

bool closeWriterDocuments(const QString &home, QString *error)
{
    // Every Writer document is closed, not only the last one.
    return withWriterDocuments(home, error, [](const Documents &documents) {
        for (const Reference<text::XTextDocument> &document : documents)
            Reference<util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
    });
}

// Also called when no pipe is found: the connection step is skipped and only the wait and the kill
// remain.
bool endOffices(const QString &home)
{
    const QString pipe = officePipeName(home);
    Reference<lang::XComponent> bridge;
    try {
        if (!pipe.isEmpty()) {
            const Reference<uno::XComponentContext> &local = localContext();
            const Reference<bridge::XBridge> connected =
                bridge::BridgeFactory::create(local)->createBridge(
                    OUString(), "urp",
                    connection::Connector::create(local)->connect("pipe,name=" + toUno(pipe)),
                    nullptr);
            bridge.set(connected, UNO_QUERY_THROW);
            const Reference<uno::XComponentContext> remote(
                connected->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
            const Reference<frame::XDesktop2> desktop = frame::Desktop::create(remote);
            for (const Reference<text::XTextDocument> &document : writerDocuments(desktop))
                Reference<util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
            desktop->terminate();
        }
    } catch (const uno::Exception &) {
        // An office going away while it answers ends the call so; whatever
        // is left is killed below.
    }
    if (bridge.is()) {
        try {
            bridge->dispose();
        } catch (const uno::Exception &) {
            // A bridge to an office that has gone is down already.
        }
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for about 10 seconds; past that the remaining processes are killed and
    // false says the office did not end by itself.
    while (!officeProcesses(home).isEmpty()) {
        if (waited.elapsed() > 10000) {
            killOffices(home);
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

bool killOffices(const QString &home)
{
    QElapsedTimer waited;
    waited.start();
    // Repeats every 100 ms while matching processes remain, for about 10 seconds, then returns
    // false.
    for (;;) {
        const QList<pid_t> offices = officeProcesses(home);
        if (offices.isEmpty())
            return true;
        if (waited.elapsed() > 10000)
            return false;
        for (const pid_t pid : offices) {
            // Never our own group: an office started by us runs in a group of its own.
            const pid_t group = getpgid(pid);
            // Group 0 or 1, or -1 for a process already gone, is left out, so kill never gets -1
            // or 0, which would signal far more than the office.
            if (group > 1 && group != getpgrp())
                ::kill(-group, SIGKILL);
            ::kill(pid, SIGKILL);
        }
        QThread::msleep(100);
    }
}
