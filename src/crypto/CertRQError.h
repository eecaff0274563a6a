#pragma once
// The error record of the certificate-request client: the text, the code, the
// call that failed and the client operation it failed in.
#include <cstdint>
#include <string>

namespace qxa {

namespace QCRYPTO {

class ICertRQErrorInfo {
public:
    virtual const char* GetText() const = 0;
    virtual uint32_t GetCode() const = 0;
    virtual const char* GetWhat() const = 0;
    virtual const char* GetFunc() const = 0;

protected:
    ~ICertRQErrorInfo() = default;
};

class CCertRQError : public ICertRQErrorInfo {
public:
    const char* GetText() const override { return m_text.c_str(); }
    uint32_t GetCode() const override { return m_code; }
    const char* GetWhat() const override { return m_what.c_str(); }
    const char* GetFunc() const override { return m_func.c_str(); }
    virtual ~CCertRQError() = default;

    // Code 0 takes the thread's last error. The text is "ERROR %X " and the
    // code's message when there is one. Returns the code.
    uint32_t SetError(uint32_t code, const char* what, const char* function);

private:
    std::string m_text;
    uint32_t m_code = 0;
    std::string m_what;
    std::string m_func;
};

}  // namespace QCRYPTO

}  // namespace qxa
