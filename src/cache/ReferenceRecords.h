#pragma once
// The reference records are shared with the change batch and the message output;
// they live in the model room now.
#include "model/ReferenceRecords.h"
