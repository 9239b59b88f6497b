// What a vorlik_console handle holds. Internal to the C interface.
#pragma once

#include <vorlik/Console.h>
#include <vorlik/Renderer.h>
#include <vorlik/vorlik.h>

#include <memory>

struct vorlik_console {
    vorlik::Console* console = nullptr;         // owned; deleted by vorlik_destroy
    std::unique_ptr<vorlik::Renderer> software; // a software console's renderer, else null
    vorlik_line_listener listener = nullptr;
    void* listenerUser = nullptr;
};
