// A file of keyed records. Every change rewrites the whole file into a temporary file that then
// replaces it in one step, so that the file on disk always holds the records before or after a
// change, also when the writing process dies. A file whose framing or checksum is damaged is
// reported (FileError) and left as it is.
#ifndef RQCOMMON_DATAFILE_H
#define RQCOMMON_DATAFILE_H

#include <rqcommon/File.h>

#include <cstddef>
#include <string>
#include <vector>

namespace RQ {

class RQCOMMON_API DataFile : public File {
public:
    class RQCOMMON_API Record {
    public:
        Record();
        Record(const std::wstring& key, const std::vector<unsigned char>& data);
        Record(const Record& other);
        Record& operator=(const Record& other);
        virtual ~Record();

        virtual const std::wstring& getKey() const;
        virtual void setKey(const std::wstring& key);
        virtual const std::vector<unsigned char>& getData() const;
        virtual void setData(const std::vector<unsigned char>& data);

    private:
        std::wstring key_;
        std::vector<unsigned char> data_;
    };

    explicit DataFile(const Path& path);
    ~DataFile() override;

    bool open(unsigned long mode) override;
    bool close() override;

    // Number of records, read from the file. Under the lock the records read when the lock was
    // taken are used; without it the file is read again.
    std::size_t size();
    // The record at an index (0 to size() - 1), as the last size() or lock read it; throws
    // std::out_of_range.
    const Record& operator[](std::size_t index);
    // Adds a record at the end.
    void insert(const Record& record);
    // Adds records at the end, in one write.
    void insert(const std::vector<Record>& records);
    // Removes the first record with the key of the record given; false when there is none.
    bool remove(const Record& record);
    // Puts a record in the place of the first record with the key of `old`, in one write;
    // false (nothing written) when there is none.
    bool replace(const Record& old, const Record& replacement);

protected:
    void onLocked() override;

private:
    struct Records;
    void load();
    template <class Change>
    void change(Change&& change);
    std::unique_ptr<Records> records_;
};

} // namespace RQ

#endif
