// The entry of setup.exe: the library attached to the program, the application made the module,
// the command line split into its arguments, the role run; its result is the exit code.
#include "core/zp_exception.h"
#include "core/zp_library.h"
#include "core/zp_module.h"
#include "core/zp_platform_win32.h"
#include "io/zp_module_resources.h"
#include "setup/zp_setup_application.h"

#include <shellapi.h>

// The exception's accessor, not the Windows message function.
#undef GetMessage

namespace
{

void ShowSystemMessage(const wchar_t* text)
{
    MessageBoxW(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
}

// The arguments after the program's path; the path alone when there are none.
void ReadArguments(ZpStringList& arguments)
{
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return;
    for (int i = count > 1 ? 1 : 0; i < count; ++i)
    {
        const auto* text = reinterpret_cast<const char16_t*>(words[i]);
        int32_t length = 0;
        while (text[length] != 0)
            ++length;
        arguments.Add(ZpString(text, length));
    }
    LocalFree(words);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    ZpLibraryAttach(instance);
    ZpSetModuleFactory(&ZpCreateSetupApplication);
    // The module's resources (the embedded style pack) are a resource library of the io layer.
    ZpRegisterModuleResources();
    try
    {
        ZpModule* module = ZpEnsureModule();
        if (module == nullptr)
        {
            ShowSystemMessage(L"Fatal exception occured. Please contact the developer.");
            return -1;
        }
        ReadArguments(module->GetArguments());
        const int32_t result = module->Main();
        ZpDestroyModuleInstance();
        return result;
    }
    catch (const ZpException& e)
    {
        const std::u16string text = e.GetMessage().ToU16String();
        ShowSystemMessage(reinterpret_cast<const wchar_t*>(text.c_str()));
        return -1;
    }
    catch (...)
    {
        ShowSystemMessage(L"Fatal exception occured. Please contact the developer.");
        return -1;
    }
}
