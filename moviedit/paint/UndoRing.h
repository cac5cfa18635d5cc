// The paint editor's undo ring: eleven canvas snapshots with their sizes, and the three indices that say
// which snapshot is shown and how far Undo and Redo may go. No widgets: the window applies the results.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <vector>

class UndoRing {
public:
    static constexpr int SlotCount = 11;

    // A canvas state: the full image and the size tag (width * 100000 + height, in twips, as decimal text).
    struct Snapshot {
        QImage image;
        QString sizeTag;
        // The canvas size in twips the tag records.
        QSize size() const { return UndoRing::sizeFromTag(sizeTag); }
    };

    static QString sizeTag(QSize twipsSize);
    // Width is the tag without its last five characters, height those five characters.
    static QSize sizeFromTag(const QString& tag);

    // Before the first reset the ring holds one blank snapshot of no size.
    UndoRing();

    // Makes the canvas the only snapshot (all indices 0; slots 1 to 10 released).
    void reset(const QImage& canvas, QSize twipsSize);
    // Stores the canvas in the next slot; what Redo could reach is given up, and on a full ring the
    // oldest state is overwritten.
    void push(const QImage& canvas, QSize twipsSize);
    // Step back or forward and give the snapshot the canvas must now show, or nullptr when the ring is
    // already at its end (then nothing moves).
    const Snapshot* undo();
    const Snapshot* redo();

    // The enabled states of Edit > Undo and Edit > Redo.
    bool canUndo() const { return m_current != m_oldest; }
    bool canRedo() const { return m_current != m_newest; }

    int current() const { return m_current; }
    int newest() const { return m_newest; }
    int oldest() const { return m_oldest; }
    // Slots created since the last reset (always slots 0 up to this number - 1).
    int slotsInUse() const { return int(m_slots.size()); }
    const Snapshot& slot(int index) const { return m_slots.at(index); }

private:
    static int forward(int index) { return index == SlotCount - 1 ? 0 : index + 1; }
    static int back(int index) { return index == 0 ? SlotCount - 1 : index - 1; }

    std::vector<Snapshot> m_slots;
    int m_current = 0;
    int m_newest = 0;
    int m_oldest = 0;
};
