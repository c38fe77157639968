// Qualifiers, properties, instances, classes and property lists.
#include <Pegasus/Common/CIMClass.h>
#include <Pegasus/Common/CIMInstance.h>

#include <vector>

namespace Pegasus {

namespace {

// Linear search comparing each item's getName() with equal; returns the first matching index or
// PEG_NOT_FOUND.
template <class T>
Uint32 findByName(const std::vector<T>& items, const CIMName& name)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].getName().equal(name)) {
            return static_cast<Uint32>(i);
        }
    }
    return PEG_NOT_FOUND;
}

// Refuses a second item whose name is equal to an existing one; items keep the order they were
// added in, which is their index order.
template <class T>
void addNamed(std::vector<T>& items, const T& item, const char* what)
{
    if (findByName(items, item.getName()) != PEG_NOT_FOUND) {
        throw AlreadyExistsException(String(what) + String(" ") + item.getName().getString() +
                                     String(" is already present"));
    }
    items.push_back(item);
}

// Index checked against the size, throwing IndexOutOfBoundsException instead of reading out of
// range.
template <class T>
const T& at(const std::vector<T>& items, Uint32 index)
{
    if (index >= items.size()) {
        throw IndexOutOfBoundsException();
    }
    return items[index];
}

// Erasing shifts the later items down by one, so indices from a find made earlier may no longer
// point at the same item.
template <class T>
void removeAt(std::vector<T>& items, Uint32 index)
{
    if (index >= items.size()) {
        throw IndexOutOfBoundsException();
    }
    items.erase(items.begin() + index);
}

// Order-sensitive: the same items in another order are not identical, unlike key bindings in
// CIMObjectPath::identical.
template <class T>
bool allIdentical(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].identical(b[i])) {
            return false;
        }
    }
    return true;
}

// Applied both at construction and in setValue, so no qualifier ever holds a reference.
void checkQualifierValue(const CIMValue& value)
{
    if (value.getType() == CIMTYPE_REFERENCE) {
        throw TypeMismatchException("a qualifier cannot hold a reference");
    }
}

} // namespace

// Qualifier ------------------------------------------------------------------------------------

CIMQualifier::CIMQualifier(const CIMName& name, const CIMValue& value, Uint32 flavor, Boolean propagated)
    : name_(name), value_(value), flavor_(flavor), propagated_(propagated)
{
    // A null name is refused before the value is checked.
    if (name.isNull()) {
        throw InvalidNameException("a qualifier needs a name");
    }
    checkQualifierValue(value);
}

void CIMQualifier::setValue(const CIMValue& value)
{
    checkQualifierValue(value);
    value_ = value;
}

Boolean CIMQualifier::identical(const CIMQualifier& other) const
{
    // Values compare with ==; flavor and propagated must match as well.
    return name_.equal(other.name_) && value_ == other.value_ && flavor_ == other.flavor_ &&
           propagated_ == other.propagated_;
}

// Property -------------------------------------------------------------------------------------

struct CIMProperty::Rep {
    // Held through a shared_ptr in rep_; clone makes a separate copy of it.
    CIMName name;
    CIMValue value;
    Uint32 arraySize = 0;
    CIMName referenceClassName;
    CIMName classOrigin;
    Boolean propagated = false;
    std::vector<CIMQualifier> qualifiers;
};

CIMProperty::CIMProperty(const CIMName& name, const CIMValue& value, Uint32 arraySize,
                         const CIMName& referenceClassName, const CIMName& classOrigin, Boolean propagated)
    : rep_(std::make_shared<Rep>())
{
    if (name.isNull()) {
        throw InvalidNameException("a property needs a name");
    }
    // Reference arrays are refused here; later values go through setValue's typeCompatible check.
    if (value.getType() == CIMTYPE_REFERENCE && value.isArray()) {
        throw TypeMismatchException(String("reference property ") + name.getString() + String(" cannot be an array"));
    }
    rep_->name = name;
    rep_->value = value;
    rep_->arraySize = arraySize;
    rep_->referenceClassName = referenceClassName;
    rep_->classOrigin = classOrigin;
    rep_->propagated = propagated;
}

CIMProperty::Rep& CIMProperty::rep() const
{
    // A handle without a Rep is uninitialized; every accessor goes through here and throws
    // UninitializedObjectException instead of dereferencing null.
    if (rep_ == nullptr) {
        throw UninitializedObjectException("uninitialized CIMProperty");
    }
    return *rep_;
}

CIMProperty CIMProperty::clone() const
{
    CIMProperty copy;
    // Copies the whole Rep, qualifiers included, into a new shared object.
    copy.rep_ = std::make_shared<Rep>(rep());
    return copy;
}

const CIMName& CIMProperty::getName() const
{
    return rep().name;
}

void CIMProperty::setName(const CIMName& name)
{
    if (name.isNull()) {
        throw InvalidNameException("a property needs a name");
    }
    rep().name = name;
}

const CIMValue& CIMProperty::getValue() const
{
    return rep().value;
}

void CIMProperty::setValue(const CIMValue& value)
{
    Rep& r = rep();
    // typeCompatible decides; the message names the stored and the offered type, each with "[]"
    // when it is an array.
    if (!r.value.typeCompatible(value)) {
        throw TypeMismatchException(String("property ") + r.name.getString() + String(" is of type ") +
                                    String(cimTypeToString(r.value.getType())) + String(r.value.isArray() ? "[]" : "") +
                                    String(", not ") + String(cimTypeToString(value.getType())) +
                                    String(value.isArray() ? "[]" : ""));
    }
    r.value = value;
}

CIMType CIMProperty::getType() const
{
    return rep().value.getType();
}
Boolean CIMProperty::isArray() const
{
    return rep().value.isArray();
}
Uint32 CIMProperty::getArraySize() const
{
    return rep().arraySize;
}
const CIMName& CIMProperty::getReferenceClassName() const
{
    return rep().referenceClassName;
}
const CIMName& CIMProperty::getClassOrigin() const
{
    return rep().classOrigin;
}
void CIMProperty::setClassOrigin(const CIMName& classOrigin)
{
    rep().classOrigin = classOrigin;
}
Boolean CIMProperty::getPropagated() const
{
    return rep().propagated;
}
void CIMProperty::setPropagated(Boolean propagated)
{
    rep().propagated = propagated;
}

CIMProperty& CIMProperty::addQualifier(const CIMQualifier& qualifier)
{
    // Returns *this so calls can be chained; a duplicate qualifier name throws
    // AlreadyExistsException.
    addNamed(rep().qualifiers, qualifier, "qualifier");
    return *this;
}

Uint32 CIMProperty::findQualifier(const CIMName& name) const
{
    return findByName(rep().qualifiers, name);
}
const CIMQualifier& CIMProperty::getQualifier(Uint32 index) const
{
    return at(rep().qualifiers, index);
}
void CIMProperty::removeQualifier(Uint32 index)
{
    removeAt(rep().qualifiers, index);
}
Uint32 CIMProperty::getQualifierCount() const
{
    return static_cast<Uint32>(rep().qualifiers.size());
}

Boolean CIMProperty::identical(const CIMProperty& other) const
{
    const Rep& a = rep();
    const Rep& b = other.rep();
    // All fields must match, and qualifiers must appear in the same order.
    return a.name.equal(b.name) && a.value == b.value && a.arraySize == b.arraySize &&
           a.referenceClassName.equal(b.referenceClassName) && a.classOrigin.equal(b.classOrigin) &&
           a.propagated == b.propagated && allIdentical(a.qualifiers, b.qualifiers);
}

// Instance -------------------------------------------------------------------------------------

struct CIMInstance::Rep {
    CIMName className;
    CIMObjectPath path;
    std::vector<CIMQualifier> qualifiers;
    std::vector<CIMProperty> properties;
};

CIMInstance::CIMInstance(const CIMName& className) : rep_(std::make_shared<Rep>())
{
    rep_->className = className;
    // The path starts with just the class name; setPath replaces it entirely.
    rep_->path.setClassName(className);
}

CIMInstance::Rep& CIMInstance::rep() const
{
    if (rep_ == nullptr) {
        throw UninitializedObjectException("uninitialized CIMInstance");
    }
    return *rep_;
}

CIMInstance CIMInstance::clone() const
{
    CIMInstance copy;
    copy.rep_ = std::make_shared<Rep>(rep());
    // Each property is cloned as well, so the copy gets its own property Reps rather than the
    // original's.
    for (CIMProperty& p : copy.rep_->properties) {
        p = p.clone();
    }
    return copy;
}

const CIMName& CIMInstance::getClassName() const
{
    return rep().className;
}
const CIMObjectPath& CIMInstance::getPath() const
{
    return rep().path;
}
void CIMInstance::setPath(const CIMObjectPath& path)
{
    rep().path = path;
}

CIMInstance& CIMInstance::addQualifier(const CIMQualifier& qualifier)
{
    addNamed(rep().qualifiers, qualifier, "qualifier");
    return *this;
}

Uint32 CIMInstance::findQualifier(const CIMName& name) const
{
    return findByName(rep().qualifiers, name);
}
const CIMQualifier& CIMInstance::getQualifier(Uint32 index) const
{
    return at(rep().qualifiers, index);
}
void CIMInstance::removeQualifier(Uint32 index)
{
    removeAt(rep().qualifiers, index);
}
Uint32 CIMInstance::getQualifierCount() const
{
    return static_cast<Uint32>(rep().qualifiers.size());
}

CIMInstance& CIMInstance::addProperty(const CIMProperty& property)
{
    // Checked before addNamed, which calls getName on the property.
    if (property.isUninitialized()) {
        throw UninitializedObjectException("uninitialized CIMProperty");
    }
    addNamed(rep().properties, property, "property");
    return *this;
}

Uint32 CIMInstance::findProperty(const CIMName& name) const
{
    return findByName(rep().properties, name);
}
CIMProperty CIMInstance::getProperty(Uint32 index) const
{
    return at(rep().properties, index);
}
void CIMInstance::removeProperty(Uint32 index)
{
    removeAt(rep().properties, index);
}
Uint32 CIMInstance::getPropertyCount() const
{
    return static_cast<Uint32>(rep().properties.size());
}

Boolean CIMInstance::identical(const CIMInstance& other) const
{
    const Rep& a = rep();
    const Rep& b = other.rep();
    // The path compares with CIMObjectPath's ==, where key order does not matter, but qualifiers
    // and properties must be in the same order.
    return a.className.equal(b.className) && a.path == b.path && allIdentical(a.qualifiers, b.qualifiers) &&
           allIdentical(a.properties, b.properties);
}

// Class ----------------------------------------------------------------------------------------

struct CIMClass::Rep {
    CIMName className;
    CIMName superClassName;
    std::vector<CIMQualifier> qualifiers;
    std::vector<CIMProperty> properties;
};

// Class and superclass names are stored without further checks; a null superclass name is
// accepted.
CIMClass::CIMClass(const CIMName& className, const CIMName& superClassName) : rep_(std::make_shared<Rep>())
{
    rep_->className = className;
    rep_->superClassName = superClassName;
}

CIMClass::Rep& CIMClass::rep() const
{
    if (rep_ == nullptr) {
        throw UninitializedObjectException("uninitialized CIMClass");
    }
    return *rep_;
}

const CIMName& CIMClass::getClassName() const
{
    return rep().className;
}
const CIMName& CIMClass::getSuperClassName() const
{
    return rep().superClassName;
}

CIMClass& CIMClass::addQualifier(const CIMQualifier& qualifier)
{
    addNamed(rep().qualifiers, qualifier, "qualifier");
    return *this;
}

Uint32 CIMClass::getQualifierCount() const
{
    return static_cast<Uint32>(rep().qualifiers.size());
}
const CIMQualifier& CIMClass::getQualifier(Uint32 index) const
{
    return at(rep().qualifiers, index);
}

CIMClass& CIMClass::addProperty(const CIMProperty& property)
{
    if (property.isUninitialized()) {
        throw UninitializedObjectException("uninitialized CIMProperty");
    }
    addNamed(rep().properties, property, "property");
    return *this;
}

Uint32 CIMClass::findProperty(const CIMName& name) const
{
    return findByName(rep().properties, name);
}
CIMProperty CIMClass::getProperty(Uint32 index) const
{
    return at(rep().properties, index);
}
Uint32 CIMClass::getPropertyCount() const
{
    return static_cast<Uint32>(rep().properties.size());
}

Boolean CIMPropertyList::contains(const CIMName& name) const
{
    // A null list stands for every property, so it contains any name; an empty non-null list
    // contains none.
    if (isNull_) {
        return true;
    }
    // Linear search with CIMName::equal.
    for (const CIMName& n : names_.items()) {
        if (n.equal(name)) {
            return true;
        }
    }
    return false;
}

} // namespace Pegasus
