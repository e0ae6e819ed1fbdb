#include "core/USettings.h"
#include "platform/Exceptions.h"

#include <iostream>

int main()
{
    USettingsInitialization();
    try {
        USettingsFinalization();
    } catch (const EIniFileException &error) {
        std::cerr << error.Message() << '\n';
        return 1;
    }
    return 0;
}
