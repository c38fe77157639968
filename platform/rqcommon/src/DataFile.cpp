/*
 * Keeps an ordered list of key-and-bytes records in one file. The file is read whole when the
 * file's lock is first taken and written whole on each change. Loading checks the magic, the
 * trailing CRC-32 and the framing through a bounds-checked Reader, and throws FileError on any
 * mismatch. Every change goes through change(): it takes the lock, edits a copy of the records,
 * serializes the copy, replaces the file, and only then swaps the copy in. Reads by index serve
 * the cached records without touching the file.
 */
#include <rqcommon/DataFile.h>

#include "FileSystem.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace RQ {

namespace {

// Framing: magic, record count, then per record the key (count of characters, each as 32 bits)
// and the data (count of bytes, the bytes), then a CRC-32 of all before it; little-endian.
// An empty file holds no records.
constexpr char magic[8] = {'Q', 'V', 'R', 'E', 'C', 'S', '0', '1'};

// Reflected CRC-32 (polynomial 0xEDB88320, initial and final XOR all ones) over the first size
// bytes; the table is built once, on the first call.
std::uint32_t crc32(const std::string& bytes, std::size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Appends the value least significant byte first, so 0x01020304 appends 04 03 02 01.
void put32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Length fields are 32 bits. A larger size throws FileError naming the field, before fs::replace
// runs, so the file stays as it was.
std::uint32_t length32(std::size_t n, const char* what)
{
    if (n > 0xFFFFFFFFu) {
        throw FileError(std::string("record ") + what + " too long");
    }
    return static_cast<std::uint32_t>(n);
}

// Cursor over bytes up to end. Reads check need first, so a length taken from the file cannot move
// the cursor past end. It holds references, so the string and the path must outlive it.
class Reader {
public:
    Reader(const std::string& bytes, std::size_t end, const File::Path& path) : bytes_(bytes), end_(end), path_(path) {}

    std::uint32_t get32()
    {
        need(4);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        }
        at_ += 4;
        return value;
    }

    void need(std::size_t n) const
    {
        // Written as n > end_ - at_ rather than at_ + n > end_, so a huge n read from the file
        // cannot overflow the sum.
        if (n > end_ - at_) {
            damaged("record framing runs past the end");
        }
    }

    std::size_t left() const { return end_ - at_; }
    std::size_t at() const { return at_; }
    void skip(std::size_t n) { at_ += n; }

    [[noreturn]] void damaged(const std::string& why) const
    {
        throw FileError("record file '" + path_.str() + "' is damaged: " + why);
    }

private:
    const std::string& bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
    const File::Path& path_;
};

} // namespace

// Record -------------------------------------------------------------------------------------

DataFile::Record::Record() = default;
DataFile::Record::Record(const std::wstring& key, const std::vector<unsigned char>& data) : key_(key), data_(data) {}
DataFile::Record::Record(const Record& other) = default;
DataFile::Record& DataFile::Record::operator=(const Record& other) = default;
DataFile::Record::~Record() = default;

const std::wstring& DataFile::Record::getKey() const
{
    return key_;
}
void DataFile::Record::setKey(const std::wstring& key)
{
    key_ = key;
}
const std::vector<unsigned char>& DataFile::Record::getData() const
{
    return data_;
}
void DataFile::Record::setData(const std::vector<unsigned char>& data)
{
    data_ = data;
}

// Data file ----------------------------------------------------------------------------------

struct DataFile::Records {
    std::vector<Record> items;
    // The file's bytes as last read or written. Every operation reads the whole file and every
    // change writes it whole: kept, the memory of one operation serves the next, instead of a
    // file-sized block taken from the heap and given back each time.
    std::string bytes;
};

DataFile::DataFile(const Path& path) : File(path), records_(std::make_unique<Records>()) {}

DataFile::~DataFile() = default;

bool DataFile::open(unsigned long mode)
{
    if (!File::open(mode)) {
        return false;
    }
    records_->items.clear();
    return true;
}

bool DataFile::close()
{
    records_->items.clear();
    std::string().swap(records_->bytes);
    return File::close();
}

void DataFile::onLocked()
{
    if (isOpen()) {
        load();
    }
}

void DataFile::load()
{
    std::string& bytes = records_->bytes;
    std::vector<Record> items;
    // A missing or empty file loads as no records; readAll throws for the other failures.
    if (fs::readAll(getPath(), bytes) && !bytes.empty()) {
        Reader header(bytes, bytes.size(), getPath());
        // The smallest valid file is 16 bytes: 8 of magic, 4 of count and 4 of CRC.
        if (bytes.size() < sizeof(magic) + 8 || std::memcmp(bytes.data(), magic, sizeof(magic)) != 0) {
            header.damaged("not a record file");
        }
        // The CRC covers everything but its own last 4 bytes, so body is both the checksummed
        // length and the end of record parsing.
        std::size_t const body = bytes.size() - 4;
        Reader trailer(bytes, bytes.size(), getPath());
        trailer.skip(body);
        if (trailer.get32() != crc32(bytes, body)) {
            header.damaged("checksum does not match");
        }
        Reader in(bytes, body, getPath());
        in.skip(sizeof(magic));
        std::uint32_t const count = in.get32();
        // Each record takes at least 8 bytes (key length and data length), so 40 bytes left allow
        // at most 5 records. The check comes before reserve, so a forged count cannot force a huge
        // allocation.
        if (count > in.left() / 8) {
            in.damaged("record count too large");
        }
        items.reserve(count);
        for (std::uint32_t r = 0; r < count; ++r) {
            std::uint32_t const keyLength = in.get32();
            // Each key character is stored in 4 bytes.
            if (keyLength > in.left() / 4) {
                in.damaged("key runs past the end");
            }
            std::wstring key;
            key.reserve(keyLength);
            for (std::uint32_t k = 0; k < keyLength; ++k) {
                key += static_cast<wchar_t>(in.get32());
            }
            std::uint32_t const dataLength = in.get32();
            in.need(dataLength);
            std::vector<unsigned char> data(bytes.begin() + static_cast<std::ptrdiff_t>(in.at()),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(in.at() + dataLength));
            in.skip(dataLength);
            items.emplace_back(key, data);
        }
        // Leftover bytes inside the checksummed body mean the count and the framing disagree.
        if (in.left() != 0) {
            in.damaged("bytes after the last record");
        }
    }
    // Only a fully parsed file replaces the cached records; after a throw the previous records
    // stay.
    records_->items.swap(items);
}

template <class Change>
void DataFile::change(Change&& change)
{
    // The guard below reloads the file when this object held no lock, so the change applies to the
    // current contents.
    if (!isOpen() || (getMode() & Write) == 0) {
        throw FileError("record file '" + getPath().str() + "' is not open for writing");
    }
    FileLock guard(*this);
    // Edits a copy. When change returns false nothing is written. When serializing or writing
    // throws, the cache still matches the file on disk.
    std::vector<Record> items = records_->items;
    if (!change(items)) {
        return;
    }
    std::string& bytes = records_->bytes;
    bytes.assign(magic, sizeof(magic));
    put32(bytes, length32(items.size(), "count"));
    for (const Record& record : items) {
        const std::wstring& key = record.getKey();
        put32(bytes, length32(key.size(), "key"));
        for (wchar_t c : key) {
            put32(bytes, static_cast<std::uint32_t>(c));
        }
        const std::vector<unsigned char>& data = record.getData();
        put32(bytes, length32(data.size(), "data"));
        bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    // The CRC of magic, count and records is appended last, matching the body that load checks.
    put32(bytes, crc32(bytes, bytes.size()));
    fs::replace(getPath(), bytes);
    records_->items.swap(items);
}

std::size_t DataFile::size()
{
    if (!isOpen()) {
        throw FileError("record file '" + getPath().str() + "' is not open");
    }
    // Taking and releasing the lock makes onLocked reload from disk, so the count includes other
    // writers' changes. With a lock already held, the loaded records are used as they are.
    if (lockDepth() == 0) {
        FileLock guard(*this);
    }
    return records_->items.size();
}

// Neither locks nor checks that the file is open. The reference stays valid until the next change,
// load or close.
const DataFile::Record& DataFile::operator[](std::size_t index)
{
    if (index >= records_->items.size()) {
        throw std::out_of_range("record index out of range");
    }
    return records_->items[index];
}

void DataFile::insert(const Record& record)
{
    change([&](std::vector<Record>& items) {
        items.push_back(record);
        return true;
    });
}

void DataFile::insert(const std::vector<Record>& records)
{
    change([&](std::vector<Record>& items) {
        items.insert(items.end(), records.begin(), records.end());
        return true;
    });
}

// Matches by key only, ignoring data, and removes the first record with that key. When no key
// matches it returns false and nothing is written.
bool DataFile::remove(const Record& record)
{
    bool found = false;
    change([&](std::vector<Record>& items) {
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->getKey() == record.getKey()) {
                items.erase(it);
                found = true;
                break;
            }
        }
        return found;
    });
    return found;
}

// Matches old by key only; the first match is overwritten whole, so the replacement may carry a
// different key. When nothing matches it returns false and nothing is written.
bool DataFile::replace(const Record& old, const Record& replacement)
{
    bool found = false;
    change([&](std::vector<Record>& items) {
        for (Record& item : items) {
            if (item.getKey() == old.getKey()) {
                item = replacement;
                found = true;
                break;
            }
        }
        return found;
    });
    return found;
}

} // namespace RQ
