// The segment list: its items (held by the list box the user sees, so that the two never disagree), the
// list file behind each item, the index of the next item to play, and the join of all items into one file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>

#include "audioedit/editor/EditorFiles.h"
#include "audioedit/editor/ListRules.h"

class QListWidget;

namespace soundloft {

class PlayList {
public:
    PlayList(QListWidget& items, const EditorFiles& files);

    QStringList names() const;
    QString nameAt(int row) const;
    int count() const;
    // The selected item; -1 when none is.
    int selected() const;
    // What an answer to the name question leads to.
    NameCheck checkName(const QString& answer) const;
    // An item's list file; "" for a name that would reach outside the list folder.
    QString fileOf(const QString& name) const;
    // Adds an item at the end under a number of its own, which it keeps while it is listed (also when it
    // moves) and which no later item gets, even one of the same name.
    void add(const QString& name);
    // The numbers of the listed items, in list order.
    QList<uint64_t> itemIds() const;
    // The names of the listed items among ids, in list order.
    QStringList namesOf(const QList<uint64_t>& ids) const;
    // The number of the selected item; 0 when none is.
    uint64_t selectedId() const;
    // Deletes the list files of the listed items among ids and removes them, from the last to the first,
    // letting the window process its messages between items. Each item's row is looked up afresh after
    // every pause, so an item moved meanwhile is still removed and one removed meanwhile is passed; an item
    // and its file go together, never one without the other. Every other item and its file stay, a file
    // that lies where keep does stays, and a list playing on keeps its next item.
    void removeItems(QList<uint64_t> ids, const QString& keep = QString());
    // Moves the selected item one place and keeps it selected; false when it cannot move that way.
    bool moveSelected(bool up);
    // Deletes the item's list file and removes the item, wherever it is listed now; false when it is no
    // longer listed (then nothing is deleted).
    bool remove(uint64_t id);
    // Removes every item listed now, as removeItems does.
    void clear(const QString& keep = QString());
    ListButtonStates buttonStates() const;

    // ---- playback, one item after another ----
    int playIndex() const { return m_playIndex; }
    // Playback runs from the selected item on.
    void startPlaying() { m_playIndex = selected(); }
    // The item to play now, selected in the list and stepped past; -1 once playback has passed the end.
    int takeNext();
    // Playback is over: a Done that still arrives then ends it instead of starting an item.
    void stopPlaying() { m_playIndex = count(); }

    // The items the encode that runs now joined; none for a segment's encode. Only the end of a join offers
    // to delete them, and only them: the list may change while the encoder runs. take...() reads them and
    // clears them for the next encode.
    void setJoinEncoding(QList<uint64_t> joined) { m_joinEncoding = std::move(joined); }
    QList<uint64_t> takeJoinEncoding() { return std::exchange(m_joinEncoding, {}); }

    // Joins every list file in list order into target. Empty when done, else which item failed and why;
    // the target is then as it was.
    QString join(const QString& target) const;

private:
    // The row of the listed item with that number; -1 when none is.
    int rowOf(uint64_t id) const;
    // Deletes the list file of the item at row (unless it lies at keptPath) and removes the item.
    void removeRow(int row, const QString& keptPath);

    QListWidget& m_items;
    QString m_folder;
    QStringList m_reserved;
    int m_playIndex = 0;
    uint64_t m_nextId = 1;
    QList<uint64_t> m_joinEncoding;
};

}  // namespace soundloft
