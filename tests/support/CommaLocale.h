#pragma once

#include <clocale>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

namespace cp::test
{

/** While it lives, the process runs under a locale with a decimal comma, as a host does that sets
    its locale from a German user's environment (setlocale (LC_ALL, ""), as Qt and GTK do on start-up).
    The previous locale comes back when it goes. */
class CommaLocale
{
public:
    /** The first installed locale of a few with a decimal comma, if any. */
    static std::optional<std::string> installedName()
    {
        for (const auto* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" })
        {
            try
            {
                std::locale candidate (name);
                const auto* previous = std::setlocale (LC_NUMERIC, nullptr);
                const std::string saved = previous != nullptr ? previous : "C";

                if (std::setlocale (LC_NUMERIC, name) == nullptr)
                    continue;

                const auto comma = std::localeconv()->decimal_point[0] == ',';
                std::setlocale (LC_NUMERIC, saved.c_str());

                if (comma)
                    return name;
            }
            catch (const std::runtime_error&)
            {
            }
        }

        return std::nullopt;
    }

    explicit CommaLocale (const std::string& name)
        : previousC (std::setlocale (LC_ALL, nullptr))
    {
        std::setlocale (LC_ALL, name.c_str());
    }

    ~CommaLocale()
    {
        std::setlocale (LC_ALL, previousC.c_str());
    }

    /** The C library's decimal point now: ',' while a comma locale is in force. */
    static char decimalPoint() { return std::localeconv()->decimal_point[0]; }

private:
    std::string previousC;

    CommaLocale (const CommaLocale&) = delete;
    CommaLocale& operator= (const CommaLocale&) = delete;
};

} // namespace cp::test
