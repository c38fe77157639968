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
    ICException(std::string const& message = std::string());
    ICException(ICException const& other);
    ICException& operator=(ICException const& other);
    virtual ~ICException();

    // A copy of the message.
    virtual const std::string what() const;

private:
    std::string message_;
};

// Each subclass builds its base empty and then assigns the message, so what() gives the argument.
class ICBASELIB_API PropertyValueInvalidKind : ICException {
public:
    PropertyValueInvalidKind(std::string const& message = std::string());
    PropertyValueInvalidKind(PropertyValueInvalidKind const& other);
    PropertyValueInvalidKind& operator=(PropertyValueInvalidKind const& other);
    ~PropertyValueInvalidKind() override;
    using ICException::what;
};

class ICBASELIB_API NodeInvalidProperty : ICException {
public:
    explicit NodeInvalidProperty(std::string const& message);
    NodeInvalidProperty(NodeInvalidProperty const& other);
    NodeInvalidProperty& operator=(NodeInvalidProperty const& other);
    ~NodeInvalidProperty() override;
    using ICException::what;
};

class ICBASELIB_API NodeInvalidSensor : ICException {
public:
    explicit NodeInvalidSensor(std::string const& message);
    NodeInvalidSensor(NodeInvalidSensor const& other);
    NodeInvalidSensor& operator=(NodeInvalidSensor const& other);
    ~NodeInvalidSensor() override;
    using ICException::what;
};

class ICBASELIB_API NodeInvalidStatus : ICException {
public:
    explicit NodeInvalidStatus(std::string const& message);
    NodeInvalidStatus(NodeInvalidStatus const& other);
    NodeInvalidStatus& operator=(NodeInvalidStatus const& other);
    ~NodeInvalidStatus() override;
    using ICException::what;
};

} // namespace IC

#endif
