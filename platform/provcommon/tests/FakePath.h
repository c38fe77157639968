// An object path that answers the calls the comparison makes: class, namespace, keys, text.
#ifndef PROVCOMMON_TESTS_FAKEPATH_H
#define PROVCOMMON_TESTS_FAKEPATH_H

#include <cmpi/CmpiFunctions.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// Serves a CMPI object path from this object. Each function-table entry finds its FakePath through
// hdl and answers from the stored class, namespace, host and keys. Copying is deleted because
// path_.hdl points at this object.
class FakePath {
public:
    FakePath(std::string nameSpace, std::string className, std::string host = "server1")
        : nameSpace_(std::move(nameSpace)), className_(std::move(className)), host_(std::move(host))
    {
        stringFt_.ftVersion = 200;
        // A CMPIString's hdl points at a std::string held in texts_.
        stringFt_.getCharPtr = [](const CMPIString* s, CMPIStatus*) -> const char* {
            return static_cast<std::string const*>(s->hdl)->c_str();
        };
        ft_.ftVersion = 200;
        ft_.getClassName = [](const CMPIObjectPath* op, CMPIStatus*) { return self(op).string(self(op).className_); };
        ft_.getNameSpace = [](const CMPIObjectPath* op, CMPIStatus*) { return self(op).string(self(op).nameSpace_); };
        ft_.getKeyCount = [](const CMPIObjectPath* op, CMPIStatus*) {
            return static_cast<CMPICount>(self(op).keys_.size());
        };
        // An index out of range gives CMPI_RC_ERR_NO_SUCH_PROPERTY and a null value marked not
        // found, and leaves name untouched.
        ft_.getKeyAt = [](const CMPIObjectPath* op, CMPICount i, CMPIString** name, CMPIStatus* rc) {
            FakePath& p = self(op);
            if (rc != nullptr) {
                *rc = CMPIStatus{i < p.keys_.size() ? CMPI_RC_OK : CMPI_RC_ERR_NO_SUCH_PROPERTY, nullptr};
            }
            if (i >= p.keys_.size()) {
                return CMPIData{CMPI_null, CMPI_notFound, {}};
            }
            if (name != nullptr) {
                *name = p.string(p.keys_[i].first);
            }
            return p.keys_[i].second;
        };
        ft_.toString = [](const CMPIObjectPath* op, CMPIStatus*) {
            FakePath& p = self(op);
            // The text looks like //server1/root/qvose:Cls.Name for one key called Name. Key
            // values are left out, but the host is included, so the same key on two hosts gives
            // different text.
            std::string text = "//" + p.host_ + "/" + p.nameSpace_ + ":" + p.className_;
            for (auto const& key : p.keys_) {
                text += "." + key.first;
            }
            return p.string(text);
        };
        path_.hdl = this;
        path_.ft = &ft_;
    }
    FakePath(const FakePath&) = delete;
    FakePath& operator=(const FakePath&) = delete;

    FakePath& key(const std::string& name, CMPIType type, CMPIValue value)
    {
        // The value is stored as given with state CMPI_keyValue, so the caller must set the member
        // of value that matches type.
        keys_.emplace_back(name, CMPIData{type, CMPI_keyValue, value});
        return *this;
    }
    FakePath& text(const std::string& name, const std::string& value)
    {
        CMPIValue v{};
        v.string = string(value);
        return key(name, CMPI_string, v);
    }
    FakePath& ref(const std::string& name, FakePath& target)
    {
        CMPIValue v{};
        // Only the target's path pointer is stored, so the target must outlive this path.
        v.ref = target.path();
        return key(name, CMPI_ref, v);
    }
    CMPIObjectPath* path() { return &path_; }

private:
    static FakePath& self(const CMPIObjectPath* op) { return *static_cast<FakePath*>(op->hdl); }
    // Each call makes a new CMPIString. Appending to a deque leaves earlier elements where they
    // are, so every pointer handed out stays valid for the object's life.
    CMPIString* string(const std::string& text)
    {
        texts_.push_back(text);
        strings_.push_back(CMPIString{&texts_.back(), &stringFt_});
        return &strings_.back();
    }

    std::string nameSpace_;
    std::string className_;
    std::string host_;
    std::vector<std::pair<std::string, CMPIData>> keys_;
    std::deque<std::string> texts_;
    std::deque<CMPIString> strings_;
    CMPIStringFT stringFt_{};
    CMPIObjectPathFT ft_{};
    CMPIObjectPath path_{};
};

#endif
