// Names of picked files and of files dropped from the file manager.
#include "app/Unit1.h"

#include "listing/DroppedFiles.h"
#include "listing/PickedFiles.h"
#include "platform/DropData.h"
#include "platform/widgets/FailureReport.h"
#include "platform/widgets/TextWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

namespace talvex {

void TForm1::watchDropsAndMouse()
{
    // The text window reports moves without a pressed button too.
    Memo1->viewport()->setMouseTracking(true);
    Memo1->viewport()->installEventFilter(this);
    // Controls that take drops of their own (the combo boxes' edit lines) would
    // swallow files dropped on them; the window takes those. Escape stops a
    // run from any control that can hold the focus (the text window would
    // take the key for itself).
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child->acceptDrops() || child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
    }
}

bool TForm1::stopKey(QEvent *event)
{
    if (!ListingRun::current() || event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    runHandler([this] { Label4Click(); });
    return true;
}

void TForm1::keyPressEvent(QKeyEvent *event)
{
    if (!stopKey(event))
        QWidget::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (stopKey(event))
        return true;
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseMove) {
        const auto *move = static_cast<QMouseEvent *>(event);
        const QPoint inMemo = Memo1->viewport()->mapTo(Memo1, move->position().toPoint());
        runHandler([&] { Memo1MouseMove(move->modifiers(), inMemo.x(), inMemo.y()); });
        return false;
    }
    const bool fileDrag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                          event->type() == QEvent::Drop;
    if (fileDrag) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            // Once the close sequence has switched drops off, files must not
            // land in an edit line as text either.
            if (!acceptDrops()) {
                drag->ignore();
                return true;
            }
            drag->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                runHandler([&] { WMDropFiles(drag->mimeData()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::dragOver(const QPoint &position, Qt::KeyboardModifiers modifiers)
{
    // While files are dragged the text window sees no mouse moves of its own;
    // the window sees the drag and passes it on.
    const QPoint inMemo = Memo1->mapFrom(this, position);
    if (Memo1->rect().contains(inMemo))
        runHandler([&] { Memo1MouseMove(modifiers, inMemo.x(), inMemo.y()); });
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    dragOver(event->position().toPoint(), event->modifiers());
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    dragOver(event->position().toPoint(), event->modifiers());
}

void TForm1::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    runHandler([&] { WMDropFiles(event->mimeData()); });
}

void TForm1::Memo1MouseMove(Qt::KeyboardModifiers, int, int Y)
{
    MemoMouseY = Y;
}

void TForm1::WMDropFiles(const QMimeData *Msg)
{
    DropData drop(Msg);
    const int count = drop.count();
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = drop.path(i);
        const bool asName = droppedAsName(MemoMouseY, Memo1->height());
        lines.append(droppedItemLine(path, asName));
    }
    Memo1->addLines(lines);
    drop.release();
}

void TForm1::Button10Click()
{
    const bool suspendedOnTop = CheckBox4->isChecked();
    if (suspendedOnTop) {
        CheckBox4->setChecked(false);
        setStaysOnTop(false);
    }

    if (!OpenDialog1)
        createOpenDialog();
    const QString mask = ComboBox1->currentText();
    if (mask.isEmpty()) {
        // An empty filter list leaves the last run's filter in force and an
        // empty name is not taken, so the dialog is put back as first built:
        // every file listed, no filter offered, no name.
        OpenDialog1->setNameFilter(QStringLiteral("*"));
        OpenDialog1->setNameFilters({});
        if (auto *nameEdit = OpenDialog1->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nameEdit->clear();
    } else {
        OpenDialog1->setNameFilter(mask);
        OpenDialog1->selectFile(mask);
    }
    OpenDialog1->setWindowTitle(QStringLiteral("Bitte Dateinamen auswählen "));

    if (OpenDialog1->exec() == QDialog::Accepted) {
        if (CheckBox2->isChecked())
            Memo1->clear();
        Memo1->addLines(pickedFileLines(OpenDialog1->selectedFiles(), CheckBox1->isChecked()));
        if (CheckBox3->isChecked())
            Button6->click();
    }

    if (suspendedOnTop) {
        CheckBox4->setChecked(true);
        setStaysOnTop(true);
    }
}

} // namespace talvex
