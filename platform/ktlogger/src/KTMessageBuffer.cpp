#include <ktlogger/KTLogger.h>

#include <sstream>

namespace KTLog {

// The stream handed out by the buffer knows its buffer, so str(std::ostream&) finds it again.
struct KTMessageBuffer::Impl {
    class Stream : public std::ostringstream {
    public:
        explicit Stream(Impl* owner) : owner_(owner) {}
        Impl* owner() const { return owner_; }

    private:
        Impl* owner_;
    };

    Impl() : stream(this) {}

    std::string const& take()
    {
        handed = stream.str();
        stream.str(std::string());
        stream.clear();
        return handed;
    }

    Stream stream;
    std::string handed;
};

KTMessageBuffer::KTMessageBuffer() : impl_(new Impl) {}

KTMessageBuffer::~KTMessageBuffer() = default;

KTMessageBuffer& KTMessageBuffer::operator<<(char const* text)
{
    if (text != nullptr) {
        impl_->stream << text;
    }
    return *this;
}

KTMessageBuffer& KTMessageBuffer::operator<<(std::string const& text)
{
    impl_->stream << text;
    return *this;
}

std::ostream& KTMessageBuffer::operator<<(unsigned value)
{
    return impl_->stream << value;
}

KTMessageBuffer::operator std::ostream&()
{
    return impl_->stream;
}

std::string const& str(KTMessageBuffer& buffer)
{
    return buffer.impl_->take();
}

std::string const& str(std::ostream& stream)
{
    if (auto* own = dynamic_cast<KTMessageBuffer::Impl::Stream*>(&stream)) {
        return own->owner()->take();
    }
    // A stream that is not a message buffer's: hand out its text when it keeps one.
    thread_local std::string text;
    if (auto* other = dynamic_cast<std::ostringstream*>(&stream)) {
        text = other->str();
        other->str(std::string());
    } else {
        text.clear();
    }
    return text;
}

} // namespace KTLog
