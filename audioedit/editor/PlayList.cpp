// The segment list's items, files, playback index and join.
#include "audioedit/editor/PlayList.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <memory>
#include <vector>

#include "audioedit/editor/WaveRules.h"
#include "platform/fileio.h"

namespace soundloft {

namespace {

void removeFile(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

constexpr int kIdRole = Qt::UserRole;

uint64_t idOf(const QListWidgetItem* item) {
    return item ? item->data(kIdRole).toULongLong() : 0;
}

}  // namespace

PlayList::PlayList(QListWidget& items, const EditorFiles& files)
    : m_items(items), m_folder(files.ListFolder), m_reserved(reservedSegmentNames(files)) {}

QStringList PlayList::names() const {
    QStringList names;
    for (int i = 0; i < m_items.count(); ++i) names << m_items.item(i)->text();
    return names;
}

QString PlayList::nameAt(int row) const {
    const QListWidgetItem* item = m_items.item(row);
    return item ? item->text() : QString();
}

int PlayList::count() const {
    return m_items.count();
}

int PlayList::selected() const {
    return m_items.currentRow();
}

NameCheck PlayList::checkName(const QString& answer) const {
    return checkSegmentName(answer, names(), m_reserved);
}

QString PlayList::fileOf(const QString& name) const {
    return listFilePath(m_folder, name);
}

void PlayList::add(const QString& name) {
    auto* item = new QListWidgetItem(name);
    item->setData(kIdRole, QVariant::fromValue<qulonglong>(m_nextId++));
    m_items.addItem(item);
}

QList<uint64_t> PlayList::itemIds() const {
    QList<uint64_t> ids;
    for (int i = 0; i < m_items.count(); ++i) ids << idOf(m_items.item(i));
    return ids;
}

QStringList PlayList::namesOf(const QList<uint64_t>& ids) const {
    QStringList names;
    for (int i = 0; i < m_items.count(); ++i) {
        if (ids.contains(idOf(m_items.item(i)))) names << nameAt(i);
    }
    return names;
}

uint64_t PlayList::selectedId() const {
    return idOf(m_items.currentItem());
}

int PlayList::rowOf(uint64_t id) const {
    for (int i = m_items.count() - 1; i >= 0; --i) {
        if (idOf(m_items.item(i)) == id) return i;
    }
    return -1;
}

void PlayList::removeRow(int row, const QString& keptPath) {
    const QString path = fileOf(nameAt(row));
    if (keptPath.isEmpty() || path.isEmpty() || QFileInfo(path).absoluteFilePath() != keptPath)
        removeFile(path);
    delete m_items.takeItem(row);
    if (row < m_playIndex) --m_playIndex;
}

void PlayList::removeItems(QList<uint64_t> ids, const QString& keep) {
    const QString kept = keep.isEmpty() ? QString() : QFileInfo(keep).absoluteFilePath();
    // The pauses let the user reorder, delete and add items: rows are found again by number every time,
    // and the file goes with its item before the next pause.
    for (;;) {
        int row = -1;
        for (int i = m_items.count() - 1; i >= 0 && row < 0; --i) {
            if (ids.contains(idOf(m_items.item(i)))) row = i;
        }
        if (row < 0) return;
        ids.removeOne(idOf(m_items.item(row)));
        removeRow(row, kept);
        QApplication::processEvents();
    }
}

bool PlayList::moveSelected(bool up) {
    QStringList list = names();
    const int row = selected();
    const int moved = up ? moveItemUp(&list, row) : moveItemDown(&list, row);
    if (moved == row) return false;
    // The item itself moves, so that it keeps its number.
    m_items.insertItem(moved, m_items.takeItem(row));
    m_items.setCurrentRow(moved);
    return true;
}

bool PlayList::remove(uint64_t id) {
    const int row = id == 0 ? -1 : rowOf(id);
    if (row < 0) return false;
    removeRow(row, QString());
    return true;
}

void PlayList::clear(const QString& keep) {
    removeItems(itemIds(), keep);
}

ListButtonStates PlayList::buttonStates() const {
    return listButtonStates(count(), selected());
}

int PlayList::takeNext() {
    if (m_playIndex < 0 || m_playIndex >= count()) return -1;
    const int row = m_playIndex++;
    m_items.setCurrentRow(row);
    return row;
}

// Joins through a staging file of its own beside the target (never a name someone else may own), so that a
// target that is itself a list file is not read while it is being written, and the target stays as it was
// unless every item's sound reached the disk.
QString PlayList::join(const QString& target) const {
    const QStringList list = names();
    if (list.isEmpty()) return "the list is empty";
    // Each item's file is opened once: what is joined is what was checked.
    std::vector<std::unique_ptr<QFile>> sources;
    WaveHeader first;
    QByteArray joinedHeader;
    qint64 dataSize = 0;
    for (const QString& name : list) {
        const QString source = fileOf(name);
        auto file = std::make_unique<QFile>();
        const fileio::ReadError opened =
            source.isEmpty() ? fileio::ReadError::Missing : fileio::openRegular(*file, source);
        if (opened == fileio::ReadError::Missing) return name + ": the segment's file is missing";
        // The joined file keeps the first item's format; samples of another rate or layout appended under it
        // would play at the wrong speed or as noise.
        WaveHeader header;
        QByteArray headerBytes;
        if (opened != fileio::ReadError::None ||
            !parseWaveHeader(headerBytes = file->read(kWaveHeaderSize), &header))
            return name + ": the segment's file is no sound of the list";
        dataSize += file->size() - kWaveHeaderSize;
        if (sources.empty()) {
            first = header;
            joinedHeader = headerBytes;
        } else if (header.channels != first.channels || header.sampleRate != first.sampleRate ||
                   header.bitsPerSample != first.bitsPerSample) {
            return name + QString(
                              ": %1 Hz, %2 channels, %3 bits differ from the first segment's %4 Hz, %5 "
                              "channels, %6 bits")
                              .arg(header.sampleRate)
                              .arg(header.channels)
                              .arg(header.bitsPerSample)
                              .arg(first.sampleRate)
                              .arg(first.channels)
                              .arg(first.bitsPerSample);
        }
        sources.push_back(std::move(file));
    }
    if (dataSize > INT32_MAX - kRiffOverhead) return target + ": the joined sound is too long for a WAV file";
    const auto size32 = static_cast<int32_t>(dataSize);
    joinedHeader.replace(kDataSizeOffset, 4, le32(size32));
    joinedHeader.replace(kRiffSizeOffset, 4, le32(size32 + kRiffOverhead));
    fileio::StagedFile out;
    QString why;
    if (!out.open(target, &why)) return why;
    // A write the disk refused is told by the commit, which then keeps the file that was there.
    bool written = out.write(joinedHeader);
    QByteArray block;
    for (size_t i = 0; i < sources.size() && written; ++i) {
        QFile& in = *sources[i];
        if (!in.seek(kWaveHeaderSize)) return list[int(i)] + ": cannot be added";
        while (!in.atEnd() && written) {
            block = in.read(1 << 16);
            if (block.isEmpty()) return list[int(i)] + ": " + in.errorString();
            written = out.write(block);
        }
    }
    return out.commit(kWaveHeaderSize + dataSize, &why) ? QString() : why;
}

}  // namespace soundloft
