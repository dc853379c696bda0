#include "platform/widgets/WindowStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace talvex {

WindowStyle::WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void WindowStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion's focus frame is a faint tint of the highlight, lost on the
    // small buttons. A dotted frame in the button's text colour inside its
    // edge shows on the designs' colours and on a dark theme's alike.
    const QStyle::State keyboardFocus = State_HasFocus | State_KeyboardFocusChange;
    if (element != CE_PushButton || (option->state & keyboardFocus) != keyboardFocus)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
    painter->restore();
}

} // namespace talvex
