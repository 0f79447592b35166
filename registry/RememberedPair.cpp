#include "registry/RememberedPair.h"

RememberedPair& RememberedPair::process()
{
    static RememberedPair pair;
    return pair;
}
