// Breaks the rules of Vulkan and Direct3D: the display is in the console library, which links neither.
#include <vorlik/VulkanRenderer.h>
#include <vulkan/vulkan.h>
#include <d3d11.h>
