// Breaks the Vulkan rule: the display is in the console library, which links no Vulkan.
#include <vorlik/VulkanRenderer.h>
#include <vulkan/vulkan.h>
