// vorlik: the Vulkan renderer, a ConsoleFrame recorded into the host's command buffer.
//
// Index
//   - VulkanRendererInfo  what the host hands over: its device, queue family, frames in
//                         flight, and the target (a render pass and subpass, or a format
//                         for dynamic rendering)
//   - VulkanRenderer      upload() outside the render pass, draw() inside it;
//                         release() and restore() around a lost device or a new swapchain
//
// The renderer owns every object it makes: one pipeline (made again only when the
// target's format, samples or render pass change), its descriptor pool and sets,
// the atlas image and its buffers. It never submits and never waits: no
// vkQueueSubmit, vkQueueWaitIdle, vkDeviceWaitIdle or vkWaitForFences. The atlas
// rows a frame needs are copied by commands recorded into the host's command
// buffer, with their barriers, and each frame in flight has buffers of its own.
//
// The host's promise, as every Vulkan renderer asks it: when it records frame
// slot i (0 <= i < framesInFlight), the GPU has finished the last command buffer
// it recorded for slot i (the host waited for that slot's fence); and command
// buffers are submitted in the order they were recorded, on one queue of the
// family given. Under that promise an object the renderer outgrows is destroyed
// only once every frame that used it is past.
#pragma once

#include <vorlik/ConsoleFrame.h>

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>

namespace vorlik {

//-----------------------------------------------------------------------------
// What the host hands over
//-----------------------------------------------------------------------------

struct VulkanRendererInfo {
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE; // for its memory types
    VkDevice device = VK_NULL_HANDLE;
    std::uint32_t queueFamily = 0;    // the family of the queue the host submits on
    std::uint32_t framesInFlight = 2; // 1 or more: the slots draw()'s frameIndex names

    // The target: a render pass and the subpass the console is drawn in, or, with
    // renderPass VK_NULL_HANDLE, dynamic rendering (Vulkan 1.3 or
    // VK_KHR_dynamic_rendering) to one colour attachment of colorFormat.
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::uint32_t subpass = 0;
    VkFormat colorFormat = VK_FORMAT_B8G8R8A8_UNORM; // also with a render pass: an _SRGB
                                                     //   format makes the colours linear
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    std::uint32_t width = 0, height = 0; // the target's extent, in pixels

    // Where the renderer finds its entry points; null: the loader's own. A host
    // with a dispatch of its own (or a test counting calls) passes its functions.
    PFN_vkGetInstanceProcAddr getInstanceProcAddr = nullptr;
    PFN_vkGetDeviceProcAddr getDeviceProcAddr = nullptr;
};

//-----------------------------------------------------------------------------
// VulkanRenderer
//-----------------------------------------------------------------------------

// Draws frames the host builds with Console::buildFrame (a console made with
// ConsoleRenderer::Headless) for the viewport {0, 0, width, height}. The
// window's pixel (0, 0), as the frame counts them, is the target's lower left.
//
// Colours: on a UNORM target the stored bytes are the software renderer's
// (SoftwareRenderer, Mode::Over), byte for byte. On an sRGB target the console's
// colours are taken as the sRGB bytes they are, so every opaque pixel stores the
// same bytes as on UNORM; the band blends in linear light, as blending on such a
// target means.
class VulkanRenderer {
public:
    VulkanRenderer();
    explicit VulkanRenderer(const VulkanRendererInfo& info); // restore(info)
    ~VulkanRenderer();                                       // release()
    VulkanRenderer(const VulkanRenderer&) = delete;
    VulkanRenderer& operator=(const VulkanRenderer&) = delete;

    // A new swapchain: restore() again with the new target, on the same device
    // and frames in flight; the atlas and buffers stay, and the pipeline too
    // unless the format, samples, render pass or subpass changed. A lost device
    // (or any other change): release() destroys every object the renderer made
    // on the device (call it once the device is idle, or lost), then restore()
    // on the new one; between them upload() and draw() record nothing, and the
    // atlas is uploaded whole at the next frame. A render pass made anew is told
    // apart from the old one by its handle alone.
    bool restore(const VulkanRendererInfo& info); // false: the device lacks what it needs
    void release();
    bool ready() const; // restored, and not released since

    void setExtent(std::uint32_t width, std::uint32_t height); // a resize, the same target

    // Outside any render pass: copies the atlas rows the frame needs into the
    // atlas image (all of it on a new generation; the rows from the open row up
    // when the revision moved), with the barriers before and after, and fills
    // the slot's vertex buffer. Then, inside the render pass, draw() records the
    // band, the fills and the glyphs. Both for the same frame and slot; a draw()
    // with no upload() of its frame before records nothing.
    void upload(const ConsoleFrame& frame, VkCommandBuffer commandBuffer, std::uint32_t frameIndex);
    void draw(const ConsoleFrame& frame, VkCommandBuffer commandBuffer, std::uint32_t frameIndex);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vorlik
