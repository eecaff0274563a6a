#include "tradeclient/session/ServerTarget.h"

namespace qxa {

bool ProxyCarriesLogin(const CProxySettings& proxy) {
    return proxy.type >= CProxySettings::kSocks5 && proxy.auth == CProxySettings::kAuthLogin;
}

CConnectTarget ServerTarget(const CProxySettings& proxy, const char* host, uint32_t port, const GiveUpSignal& giveUp) {
    CConnectTarget target(host, port <= 0xFFFF ? static_cast<uint16_t>(port) : 0);
    if (proxy.enabled) {
        const bool withLogin = ProxyCarriesLogin(proxy);
        target.SetProxy(proxy.type, proxy.addr.c_str(), proxy.port, withLogin ? proxy.auth : 0,
                        withLogin ? proxy.login.c_str() : nullptr, withLogin ? proxy.password.c_str() : nullptr);
    }
    // A shutdown ends the connect as soon as it is asked, without the grace the
    // other waits get: the grace lets a request already sent be answered, and
    // none is in flight while the connection is being opened.
    target.m_stop = [&giveUp] { return giveUp.Asked(); };
    return target;
}

}  // namespace qxa
