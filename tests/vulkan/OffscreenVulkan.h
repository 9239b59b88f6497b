// An offscreen Vulkan device for the renderer's tests and benchmarks: an
// instance with the validation layers (when asked) and a messenger counting
// every message they send, the first device (Mesa's lavapipe on a machine with
// no GPU), one graphics queue, and a colour image with its render pass,
// framebuffer or dynamic rendering. Frames are recorded in slots, each with
// its command buffer, fence and read-back buffer, as a host keeps frames in flight.
#pragma once

#include <vulkan/vulkan.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorlik {
namespace test {

// The messages of the validation layers, from every device made since the count was cleared.
extern std::vector<std::string> gVulkanMessages;

class OffscreenVulkan {
public:
    // False with the reason in `why` when there is no Vulkan device (or no
    // validation layer, when asked for).
    bool open(bool validation, std::string* why);
    void close(); // waits for the device to be idle, then destroys everything
    ~OffscreenVulkan() { close(); }

    // The target: width x height of `format`, drawn through a render pass or
    // (renderPass false) dynamic rendering. Made anew by each call.
    bool makeTarget(std::uint32_t width, std::uint32_t height, VkFormat format, bool renderPass,
                    std::uint32_t slots);
    void destroyTarget();

    // Records slot `slot`'s frame: the scene's bytes copied into the image
    // (rows bottom first), `outside` (before the pass), the pass with `inside`,
    // and the image read back; then submits it. The slot's last frame is
    // waited for first, and its pixels handed to `done` (rows bottom first).
    using Record = std::function<void(VkCommandBuffer)>;
    void frame(std::uint32_t slot, const std::vector<std::uint8_t>& scene, const Record& outside,
               const Record& inside);
    // Waits for the slot's last frame, handing its pixels to `done`; for every slot.
    void waitFor(std::uint32_t slot) { wait(slots_[slot], slot); }
    void finish();
    std::function<void(std::uint32_t slot, const std::vector<std::uint8_t>& pixels)> done;
    // False: frame() neither copies the scene in nor reads the pixels back (the
    // benchmarks, which time the console's work alone); the image keeps what
    // the frame before left.
    bool copies = true;

    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    std::uint32_t family = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE; // null with dynamic rendering
    VkFormat format = VK_FORMAT_UNDEFINED;
    std::uint32_t width = 0, height = 0;

private:
    struct Slot {
        VkCommandBuffer cmd = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        VkBuffer staging = VK_NULL_HANDLE; // the scene in, the pixels out
        VkDeviceMemory memory = VK_NULL_HANDLE;
        void* data = nullptr;
        bool pending = false;
    };
    void wait(Slot& s, std::uint32_t index);
    std::uint32_t memoryType(std::uint32_t bits, VkMemoryPropertyFlags flags) const;

    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
    VkCommandPool pool_ = VK_NULL_HANDLE;
    VkImage image_ = VK_NULL_HANDLE;
    VkDeviceMemory imageMemory_ = VK_NULL_HANDLE;
    VkImageView view_ = VK_NULL_HANDLE;
    VkFramebuffer framebuffer_ = VK_NULL_HANDLE;
    std::vector<Slot> slots_;
    bool first_ = true; // the image is still in its undefined layout
};

} // namespace test
} // namespace vorlik
