/*
 * Both calls ignore their inputs, set the error to the text of kCallObsolete and return that same
 * code.
 */
#include "automation/ObsoleteCalls.h"

#include "automation/CallShape.h"

namespace qxa::automation {

int32_t ObsoleteCall1(int32_t, int32_t, int32_t, bool, std::string& error) {
    error = ClientResultText(kCallObsolete);
    return kCallObsolete;
}

int32_t ObsoleteCall2(int32_t, int32_t, int32_t, bool, std::string& error) {
    error = ClientResultText(kCallObsolete);
    return kCallObsolete;
}

}  // namespace qxa::automation
