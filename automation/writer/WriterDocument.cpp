#include "automation/writer/WriterDocument.h"

#include "automation/writer/OfficeConnection.h"
#include "automation/writer/UnoErrors.h"

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XFrames.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XViewCursor.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

#include <QRegularExpression>

#include <cmath>

using namespace css;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace talvex::automation::writer {

namespace {

// Small enough that a slice takes a fraction of a second in a document of
// any length; the calls for the slices are too few to count.
constexpr int kParagraphsPerSlice = 1000;

Reference<frame::XController> controllerOf(const Reference<frame::XModel> &model)
{
    Reference<frame::XController> controller = model->getCurrentController();
    if (!controller.is())
        throw DocumentClosed();
    return controller;
}

Reference<awt::XWindow2> windowOf(const Reference<frame::XModel> &model)
{
    const Reference<frame::XFrame> frame = controllerOf(model)->getFrame();
    if (!frame.is())
        throw DocumentClosed();
    return Reference<awt::XWindow2>(frame->getContainerWindow(), UNO_QUERY_THROW);
}

Reference<beans::XPropertySet> viewSettingsOf(const Reference<frame::XModel> &model)
{
    return Reference<view::XViewSettingsSupplier>(controllerOf(model), UNO_QUERY_THROW)
        ->getViewSettings();
}

// The SDK's references do not convert to a base interface by themselves.
Reference<text::XTextRange> range(const Reference<text::XTextCursor> &cursor)
{
    return Reference<text::XTextRange>(cursor.get());
}

} // namespace

WriterDocument::WriterDocument(std::shared_ptr<OfficeConnection> office,
                               Reference<frame::XModel> model)
    : m_office(std::move(office)), m_model(std::move(model))
{
}

Reference<text::XTextViewCursor> WriterDocument::viewCursor() const
{
    const Reference<text::XTextViewCursorSupplier> supplier(controllerOf(m_model), UNO_QUERY_THROW);
    return supplier->getViewCursor();
}

Reference<awt::XWindow2> WriterDocument::openWindow() const
{
    try {
        return windowOf(m_model);
    } catch (const DocumentClosed &) {
    } catch (const lang::DisposedException &) {
    }
    // A closed document and a vanished office look alike from the document;
    // a call to the office itself tells them apart, and fails in the latter.
    m_office->desktop()->getFrames();
    return {};
}

bool WriterDocument::isVisible() const
{
    const Reference<awt::XWindow2> window = openWindow();
    return window.is() && window->isVisible();
}

void WriterDocument::setVisible(bool visible) const
{
    const Reference<awt::XWindow2> window = openWindow();
    if (!window.is())
        return;
    window->setVisible(visible);
    if (visible) {
        const Reference<awt::XTopWindow> top(window, UNO_QUERY);
        if (top.is())
            top->toFront();
    }
}

bool WriterDocument::isWebLayout() const
{
    bool web = false;
    viewSettingsOf(m_model)->getPropertyValue("ShowOnlineLayout") >>= web;
    return web;
}

void WriterDocument::setWebLayout(bool web) const
{
    viewSettingsOf(m_model)->setPropertyValue("ShowOnlineLayout", uno::Any(web));
}

void WriterDocument::seekHeader()
{
    const Reference<text::XTextViewCursor> cursor = viewCursor();
    const Reference<text::XText> body =
        Reference<text::XTextDocument>(m_model, UNO_QUERY_THROW)->getText();
    if (cursor->getText() == body)
        m_bodyPosition = range(body->createTextCursorByRange(cursor->getStart()));

    OUString pageStyle;
    Reference<beans::XPropertySet>(cursor, UNO_QUERY_THROW)->getPropertyValue("PageStyleName") >>=
        pageStyle;
    const Reference<container::XNameAccess> pageStyles(
        Reference<style::XStyleFamiliesSupplier>(m_model, UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles"),
        UNO_QUERY_THROW);
    const Reference<beans::XPropertySet> style(pageStyles->getByName(pageStyle), UNO_QUERY_THROW);
    style->setPropertyValue("HeaderIsOn", uno::Any(true));
    const Reference<text::XText> header(style->getPropertyValue("HeaderText"), UNO_QUERY_THROW);
    cursor->gotoRange(header->getStart(), false);
}

void WriterDocument::seekBody()
{
    const Reference<text::XTextViewCursor> cursor = viewCursor();
    const Reference<text::XText> body =
        Reference<text::XTextDocument>(m_model, UNO_QUERY_THROW)->getText();
    if (cursor->getText() == body)
        return;
    cursor->gotoRange(m_bodyPosition.is() ? m_bodyPosition : body->getStart(), false);
    m_bodyPosition.clear();
}

void WriterDocument::insertText(const QString &text, const std::function<void()> &progress) const
{
    // The text API ends a paragraph at a carriage return and breaks the line
    // at a line feed.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n"));
    const QString paragraphs = QString(text).replace(lineEnd, QStringLiteral("\r"));

    const Reference<text::XTextViewCursor> view = viewCursor();
    const Reference<text::XText> target = view->getText();
    // A model cursor keeps its place behind what it inserted, so the view
    // cursor is moved there afterwards.
    const Reference<text::XTextCursor> cursor = target->createTextCursorByRange(view->getEnd());
    // A call per line makes a long listing take minutes, and so does one call
    // for all of it: Writer lays out what a call inserted only when the call
    // ends, and until then each new paragraph is hung at the end of one page
    // whose paragraphs it walks, so the cost grows with the square of the
    // length (100 000 lines took four minutes). A call per slice keeps that
    // walk short; moving the view cursor along lays the slice out at once.
    qsizetype from = 0;
    while (from < paragraphs.size()) {
        qsizetype to = from;
        for (int count = 0; count < kParagraphsPerSlice && to < paragraphs.size(); ++count) {
            const qsizetype end = paragraphs.indexOf(QLatin1Char('\r'), to);
            to = end < 0 ? paragraphs.size() : end + 1;
        }
        target->insertString(
            range(cursor),
            OUString(reinterpret_cast<const sal_Unicode *>(paragraphs.constData()) + from,
                     sal_Int32(to - from)),
            false);
        view->gotoRange(cursor->getEnd(), false);
        from = to;
        if (progress)
            progress();
    }
}

void WriterDocument::insertParagraph() const
{
    const Reference<text::XTextViewCursor> view = viewCursor();
    const Reference<text::XText> target = view->getText();
    const Reference<text::XTextCursor> cursor = target->createTextCursorByRange(view->getEnd());
    target->insertControlCharacter(range(cursor), text::ControlCharacter::PARAGRAPH_BREAK, false);
    view->gotoRange(cursor->getEnd(), false);
}

int WriterDocument::fontSize() const
{
    float height = 0;
    Reference<beans::XPropertySet>(viewCursor(), UNO_QUERY_THROW)
        ->getPropertyValue("CharHeight") >>= height;
    return int(std::lround(height));
}

void WriterDocument::setFontSize(int size) const
{
    const Reference<text::XTextViewCursor> view = viewCursor();
    const uno::Any height(static_cast<float>(size));
    Reference<beans::XPropertySet>(view, UNO_QUERY_THROW)->setPropertyValue("CharHeight", height);

    const Reference<text::XTextCursor> here =
        view->getText()->createTextCursorByRange(view->getStart());
    const Reference<container::XEnumeration> paragraphs =
        Reference<container::XEnumerationAccess>(here, UNO_QUERY_THROW)->createEnumeration();
    while (paragraphs->hasMoreElements()) {
        const Reference<beans::XPropertySet> paragraph(paragraphs->nextElement(), UNO_QUERY);
        if (paragraph.is())
            paragraph->setPropertyValue("CharHeight", height);
    }
}

void WriterDocument::moveDown() const
{
    Reference<view::XViewCursor>(viewCursor(), UNO_QUERY_THROW)->goDown(1, false);
}

void WriterDocument::gotoStoryEnd() const
{
    viewCursor()->gotoEnd(false);
}

} // namespace talvex::automation::writer
