#pragma once

#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <QString>

#include <functional>
#include <memory>

namespace talvex::automation::writer {

class OfficeConnection;

// Thrown when the document has no view any more: the user closed it.
struct DocumentClosed
{
};

// A Writer document we added, with its insertion point: the view cursor, so
// that what the user sees and what we type stay one. Throws UNO exceptions,
// DocumentClosed, or Error.
class WriterDocument
{
public:
    WriterDocument(std::shared_ptr<OfficeConnection> office,
                   css::uno::Reference<css::frame::XModel> model);

    OfficeConnection &office() const { return *m_office; }

    // Whether the document's window is shown. A document the user has closed
    // is shown nowhere; that is no failure while the office still answers.
    bool isVisible() const;
    // Shows or hides the document's window; a closed document has none to
    // show, and nothing happens.
    void setVisible(bool visible) const;
    bool isWebLayout() const;
    void setWebLayout(bool web) const;

    // Switches on the header of the page style in use at the insertion point
    // and moves the insertion point into it.
    void seekHeader();
    // Back to where the insertion point left the body.
    void seekBody();

    // Inserts at the insertion point, which ends after the text. Each line end
    // ("\r\n", "\n", "\r") becomes a paragraph break. A long text goes in
    // slices; progress is called after each.
    void insertText(const QString &text, const std::function<void()> &progress = {}) const;
    void insertParagraph() const;

    int fontSize() const;
    // Also sets it on the paragraph at the insertion point, so that the
    // paragraphs later breaks make from it have the size too.
    void setFontSize(int size) const;

    // One line down; on the last line nothing happens.
    void moveDown() const;
    void gotoStoryEnd() const;

private:
    css::uno::Reference<css::text::XTextViewCursor> viewCursor() const;
    // The document's window; empty when the user has closed the document
    // while the office still answers.
    css::uno::Reference<css::awt::XWindow2> openWindow() const;

    std::shared_ptr<OfficeConnection> m_office;
    css::uno::Reference<css::frame::XModel> m_model;
    // Where seekHeader took the insertion point from.
    css::uno::Reference<css::text::XTextRange> m_bodyPosition;
};

} // namespace talvex::automation::writer
