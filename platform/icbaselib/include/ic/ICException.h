// Exceptions for invalid node data. The four subclasses derive from ICException privately: a
// handler for IC::ICException does not receive them; a handler must name the subclass (or catch
// everything). None of them derives from std::exception.
#ifndef IC_ICEXCEPTION_H
#define IC_ICEXCEPTION_H

#include <ic/IcBaseApi.h>

#include <string>

namespace IC {

class ICBASELIB_API ICException {
public:
    ICException(const std::string& message = std::string());
    ICException(const ICException& other);
    ICException& operator=(const ICException& other);
    virtual ~ICException();

    // A copy of the message.
    virtual const std::string what() const;

private:
    std::string message_;
};

// Each subclass builds its base empty and then assigns the message, so what() gives the argument.
class ICBASELIB_API PropertyValueInvalidKind : ICException {
public:
    PropertyValueInvalidKind(const std::string& message = std::string());
    PropertyValueInvalidKind(const PropertyValueInvalidKind& other);
    PropertyValueInvalidKind& operator=(const PropertyValueInvalidKind& other);
    ~PropertyValueInvalidKind() override;
    using ICException::what;
};

class ICBASELIB_API NodeInvalidProperty : ICException {
public:
    explicit NodeInvalidProperty(const std::string& message);
    NodeInvalidProperty(const NodeInvalidProperty& other);
    NodeInvalidProperty& operator=(const NodeInvalidProperty& other);
    ~NodeInvalidProperty() override;
    using ICException::what;
};

class ICBASELIB_API NodeInvalidSensor : ICException {
public:
    explicit NodeInvalidSensor(const std::string& message);
    NodeInvalidSensor(const NodeInvalidSensor& other);
    NodeInvalidSensor& operator=(const NodeInvalidSensor& other);
    ~NodeInvalidSensor() override;
    using ICException::what;
};

class ICBASELIB_API NodeInvalidStatus : ICException {
public:
    explicit NodeInvalidStatus(const std::string& message);
    NodeInvalidStatus(const NodeInvalidStatus& other);
    NodeInvalidStatus& operator=(const NodeInvalidStatus& other);
    ~NodeInvalidStatus() override;
    using ICException::what;
};

} // namespace IC

#endif
