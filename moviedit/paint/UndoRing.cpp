// Undo ring index rules: indices move one slot at a time and wrap from 10 to 0.
#include "moviedit/paint/UndoRing.h"

#include <algorithm>

namespace {
// The height takes the last five digits of a size tag.
constexpr qint64 HeightFactor = 100000;
constexpr int HeightDigits = 5;
}  // namespace

QString UndoRing::sizeTag(QSize twipsSize) {
    return QString::number(qint64(twipsSize.width()) * HeightFactor + twipsSize.height());
}

QSize UndoRing::sizeFromTag(const QString& tag) {
    const int split = std::max(0, int(tag.size()) - HeightDigits);
    // An empty width part (a canvas of width 0) reads as 0, as does anything that is not a number.
    return QSize(tag.left(split).toInt(), tag.mid(split).toInt());
}

UndoRing::UndoRing() : m_slots(1, Snapshot{QImage(), sizeTag(QSize(0, 0))}) {}

void UndoRing::reset(const QImage& canvas, QSize twipsSize) {
    m_current = m_newest = m_oldest = 0;
    m_slots.resize(1);
    m_slots[0] = Snapshot{canvas, sizeTag(twipsSize)};
}

void UndoRing::push(const QImage& canvas, QSize twipsSize) {
    m_current = forward(m_current);
    // The current index only ever advances by one, so a missing slot is always the next one to create.
    if (m_current >= slotsInUse()) m_slots.emplace_back();
    m_slots[m_current] = Snapshot{canvas, sizeTag(twipsSize)};
    m_newest = m_current;
    if (m_oldest == m_current) m_oldest = forward(m_oldest);
}

const UndoRing::Snapshot* UndoRing::undo() {
    if (!canUndo()) return nullptr;
    m_current = back(m_current);
    return &m_slots[m_current];
}

const UndoRing::Snapshot* UndoRing::redo() {
    if (!canRedo()) return nullptr;
    m_current = forward(m_current);
    return &m_slots[m_current];
}
