// The framework's control object. Plug-ins see it only through pointers: the composite plug-in
// base keeps the one the framework gives it.
#ifndef IC_INSTRUMENTATIONCONTROL_H
#define IC_INSTRUMENTATIONCONTROL_H

namespace IC {

class InstrumentationControl {
public:
    InstrumentationControl() = default;
    InstrumentationControl(const InstrumentationControl&) = default;
    InstrumentationControl& operator=(const InstrumentationControl&) { return *this; }

    void unload() {}
};

} // namespace IC

#endif
