// The two pens the canvas tools switch between, and a small event hook for controls without signals.
#pragma once

#include <QColor>
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

#include "platform/surface.h"

namespace paint {

// Bitwise XOR of two 24-bit colours, component by component.
inline QColor xorColor(QColor a, QColor b) {
    return QColor::fromRgb((a.rgb() ^ b.rgb()) & 0x00ffffff);
}

inline void setCopyPen(Surface& canvas, QColor color) {
    canvas.setDrawMode(DrawMode::Copy);
    canvas.setForeColor(color);
}

// Over the background a rubber band drawn with this pen shows the fore colour, and drawing it a second
// time restores the pixels under it.
inline void setRubberBandPen(Surface& canvas, QColor fore) {
    canvas.setDrawMode(DrawMode::Xor);
    canvas.setForeColor(xorColor(canvas.backColor(), fore));
}

// Runs a handler for every event of one object; returning true consumes the event. Owned by the object.
class EventHook : public QObject {
public:
    using Handler = std::function<bool(QEvent*)>;
    EventHook(QObject* target, Handler handler) : QObject(target), m_handler(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    Handler m_handler;
};

}  // namespace paint
