#pragma once

// The toolkit style the windows are drawn in: Fusion, which honours the
// designs' colours on every desktop theme, with a focus frame that shows.

#include <QProxyStyle>

namespace talvex {

class WindowStyle : public QProxyStyle
{
public:
    WindowStyle();

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

} // namespace talvex
