#include "busconf/ModuleTypes.h"

#include "common/Val.h"

namespace busconf {

int numberOfField(const std::string &text)
{
    return int(common::Val(text));
}

namespace address_module {

ModuleSequence readSequence()
{
    ModuleSequence s;
    s.read(kAnswerTag);
    return s;
}

std::string shownAddress(const SequenceAnswer &answer)
{
    return common::zeroPadded(answer.d[0], 3);
}

ModuleSequence programSequence(const std::string &addressField)
{
    const int a = numberOfField(addressField);
    ModuleSequence s;
    s.write(0, a, 400).write(0, a, 100);
    return s;
}

} // namespace address_module

} // namespace busconf
