#include <ktlogger/KTLogger.h>

#include <sstream>

namespace KTLog {

// The stream handed out by the buffer knows its buffer, so str(std::ostream&) finds it again. Most
// events stream text only, so the stream (with its locale) is made only when a caller asks for it.
struct KTMessageBuffer::Impl {
    class Stream : public std::ostringstream {
    public:
        explicit Stream(KTMessageBuffer* owner) : owner_(owner) {}
        KTMessageBuffer* owner() const { return owner_; }

    private:
        KTMessageBuffer* owner_;
    };

    explicit Impl(KTMessageBuffer* owner) : stream(owner) {}

    Stream stream;
};

KTMessageBuffer::KTMessageBuffer() = default;

KTMessageBuffer::~KTMessageBuffer() = default;

// What is streamed after a str() starts a new text.
void KTMessageBuffer::startText()
{
    if (handedOut_) {
        text_.clear();
        handedOut_ = false;
    }
}

KTMessageBuffer& KTMessageBuffer::operator<<(const char* text)
{
    if (text != nullptr) {
        startText();
        if (impl_) {
            impl_->stream << text;
        } else {
            text_ += text;
        }
    }
    return *this;
}

KTMessageBuffer& KTMessageBuffer::operator<<(const std::string& text)
{
    startText();
    if (impl_) {
        impl_->stream << text;
    } else {
        text_ += text;
    }
    return *this;
}

std::ostream& KTMessageBuffer::operator<<(unsigned value)
{
    return static_cast<std::ostream&>(*this) << value;
}

KTMessageBuffer::operator std::ostream&()
{
    if (!impl_) {
        impl_.reset(new Impl(this));
    }
    return impl_->stream;
}

const std::string& KTMessageBuffer::take()
{
    // Text streamed before the stream was made comes first, then the stream's.
    startText();
    if (impl_) {
        text_ += impl_->stream.str();
        impl_->stream.str(std::string());
        impl_->stream.clear();
    }
    handedOut_ = true;
    return text_;
}

const std::string& str(KTMessageBuffer& buffer)
{
    return buffer.take();
}

const std::string& str(std::ostream& stream)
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
