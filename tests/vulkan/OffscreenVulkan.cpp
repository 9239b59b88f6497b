// The offscreen Vulkan device (OffscreenVulkan.h).
#include "OffscreenVulkan.h"

#include <cstring>

#if defined(__unix__)
#include <dlfcn.h>
#endif

namespace vorlik {
namespace test {

// Messages gather here in order of arrival. Neither open() nor close() empties the list, so
// messages from teardown can still be read afterwards; a test that expects none clears it before
// open().
std::vector<std::string> gVulkanMessages;

namespace {

// Value-initialisation zeroes the struct, so pNext is null and the flags and counts are 0 until
// the caller sets them. The type passed must be the one that belongs to T.
template <class T> T vkStruct(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

// VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would ask the layer to
// abort it. The signature has to match the debug messenger's callback type.
VKAPI_ATTR VkBool32 VKAPI_CALL onMessage(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                         VkDebugUtilsMessageTypeFlagsEXT,
                                         const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
    gVulkanMessages.push_back(data && data->pMessage ? data->pMessage : "(no text)");
    return VK_FALSE;
}

bool hasLayer(const char* name) {
    // The usual two calls: the first, with no array, gives the count, and the second fills an
    // array of that size.
    std::uint32_t count = 0;
    vkEnumerateInstanceLayerProperties(&count, nullptr);
    std::vector<VkLayerProperties> layers(count);
    vkEnumerateInstanceLayerProperties(&count, layers.data());
    for (const VkLayerProperties& l : layers)
        if (std::strcmp(l.layerName, name) == 0)
            return true;
    return false;
}

} // namespace

// The Vulkan loader unloads the driver with the instance, and LeakSanitizer
// would then find lavapipe's never-freed blocks with no module to suppress
// them by (tests/lsan.supp): loaded here once more and never unloaded, it stays.
static void keepSoftwareDriverLoaded() {
#if defined(__unix__)
    // Being a function static, this runs on the first open() only. A failed dlopen is ignored:
    // open() goes on with the devices the loader reports.
    static void* lavapipe = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
    (void)lavapipe;
#endif
}

// Builds from instance to messenger, device, queue and command pool, each needing the one before.
// A step that fails leaves the earlier handles set, for close() to destroy. Call it on a closed
// object: the handles are overwritten, and the device choice below starts from a null `physical`.
bool OffscreenVulkan::open(bool validation, std::string* why) {
    keepSoftwareDriverLoaded();
    const char* layer = "VK_LAYER_KHRONOS_validation";
    if (validation && !hasLayer(layer)) {
        *why = "no VK_LAYER_KHRONOS_validation";
        return false;
    }
    auto app = vkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    app.pApplicationName = "vorlik tests";
    // Dynamic rendering is core in 1.3, so frame() can call vkCmdBeginRendering without an
    // extension.
    app.apiVersion = VK_API_VERSION_1_3;
    // Every severity and kind but the loader's chatter (verbose and info).
    auto messengerInfo = vkStruct<VkDebugUtilsMessengerCreateInfoEXT>(
        VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT);
    messengerInfo.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messengerInfo.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messengerInfo.pfnUserCallback = onMessage;
    const char* extension = VK_EXT_DEBUG_UTILS_EXTENSION_NAME;
    auto ii = vkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    ii.pApplicationInfo = &app;
    if (validation) {
        ii.pNext = &messengerInfo; // the messages of vkCreateInstance itself too
        ii.enabledLayerCount = 1;
        ii.ppEnabledLayerNames = &layer;
        ii.enabledExtensionCount = 1;
        ii.ppEnabledExtensionNames = &extension;
    }
    if (vkCreateInstance(&ii, nullptr, &instance) != VK_SUCCESS) {
        *why = "no Vulkan instance";
        // close() destroys whatever is not null, so a failed creation must leave null here.
        instance = VK_NULL_HANDLE;
        return false;
    }
    if (validation) {
        // Extension functions are looked up by name through the instance; the lookup gives null
        // when the extension is not enabled.
        auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkCreateDebugUtilsMessengerEXT"));
        if (!create || create(instance, &messengerInfo, nullptr, &messenger_) != VK_SUCCESS) {
            *why = "no debug messenger";
            return false;
        }
    }
    std::uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    // The software device first: its pixels are the ones the tests know.
    for (VkPhysicalDevice d : devices) {
        VkPhysicalDeviceProperties p;
        vkGetPhysicalDeviceProperties(d, &p);
        // Older devices are passed over, as the 1.3 feature struct and dynamic rendering below
        // depend on that version.
        if (p.apiVersion < VK_API_VERSION_1_3)
            continue;
        // The first 1.3 device is taken, and a CPU device replaces whatever was chosen. With a GPU
        // then a CPU device, the CPU one wins at the second step; with the CPU first, the GPU does
        // not displace it, since `physical` is already set.
        if (!physical || p.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU)
            physical = d;
    }
    if (!physical) {
        *why = "no Vulkan 1.3 device";
        return false;
    }
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
    // UINT32_MAX stands for "none found" and also ends the loop at the first match: if family 0
    // has no graphics bit and family 1 has it, the result is 1.
    family = UINT32_MAX;
    for (std::uint32_t i = 0; i < count && family == UINT32_MAX; ++i)
        if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT)
            family = i;
    if (family == UINT32_MAX) {
        *why = "no graphics queue";
        return false;
    }
    const float priority = 1.0f;
    auto qi = vkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    qi.queueFamilyIndex = family;
    qi.queueCount = 1;
    qi.pQueuePriorities = &priority;
    auto features13 = vkStruct<VkPhysicalDeviceVulkan13Features>(
        VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
    // Enabled whether or not the target uses it, as makeTarget() may switch between a render pass
    // and dynamic rendering on the same device.
    features13.dynamicRendering = VK_TRUE;
    auto di = vkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    di.pNext = &features13;
    di.queueCreateInfoCount = 1;
    di.pQueueCreateInfos = &qi;
    if (vkCreateDevice(physical, &di, nullptr, &device) != VK_SUCCESS) {
        device = VK_NULL_HANDLE;
        *why = "no Vulkan device";
        return false;
    }
    vkGetDeviceQueue(device, family, 0, &queue);
    auto pi = vkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    // Lets frame() reset one slot's command buffer while those of other slots are still in flight.
    pi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pi.queueFamilyIndex = family;
    return vkCreateCommandPool(device, &pi, nullptr, &pool_) == VK_SUCCESS;
}

// Destroys children before their parents: target and pool, device, messenger, instance. The
// handles then go back to null, so a second call, such as the destructor's after an explicit
// close(), does nothing, and open() can be called again.
void OffscreenVulkan::close() {
    if (device) {
        vkDeviceWaitIdle(device);
        // This may still call `done` for frames not yet collected, so what the callback captured
        // must be alive when close() runs.
        destroyTarget();
        vkDestroyCommandPool(device, pool_, nullptr);
        vkDestroyDevice(device, nullptr);
    }
    // The messenger outlives the device, so messages raised while the device is destroyed are
    // still recorded.
    if (messenger_) {
        auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
        destroy(instance, messenger_, nullptr);
    }
    if (instance)
        vkDestroyInstance(instance, nullptr);
    device = VK_NULL_HANDLE;
    instance = VK_NULL_HANDLE;
    physical = VK_NULL_HANDLE;
    messenger_ = VK_NULL_HANDLE;
    pool_ = VK_NULL_HANDLE;
}

// Returns the lowest type index that `bits` permits and that has every flag asked for. With bits
// 0b110, type 0 is ruled out; if type 1 lacks one of the flags and type 2 has them all, the answer
// is 2.
std::uint32_t OffscreenVulkan::memoryType(std::uint32_t bits, VkMemoryPropertyFlags flags) const {
    VkPhysicalDeviceMemoryProperties m;
    vkGetPhysicalDeviceMemoryProperties(physical, &m);
    for (std::uint32_t i = 0; i < m.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (m.memoryTypes[i].propertyFlags & flags) == flags)
            return i;
    return 0;
}

bool OffscreenVulkan::makeTarget(std::uint32_t w, std::uint32_t h, VkFormat f, bool withPass,
                                 std::uint32_t slotCount) {
    // Must come before the new size is stored: it collects the old target's pending frames, and
    // wait() turns their rows over using width and height. It also leaves renderPass null, which
    // is how frame() knows to use dynamic rendering.
    destroyTarget();
    width = w;
    height = h;
    format = f;
    // A new image has no contents, so the next frame() uploads the scene even when `copies` is
    // false.
    first_ = true;
    auto ii = vkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    ii.imageType = VK_IMAGE_TYPE_2D;
    ii.format = f;
    ii.extent = {w, h, 1};
    ii.mipLevels = ii.arrayLayers = 1;
    ii.samples = VK_SAMPLE_COUNT_1_BIT;
    ii.tiling = VK_IMAGE_TILING_OPTIMAL;
    // Attachment for the drawing, transfer source for the read-back, transfer destination for the
    // scene.
    ii.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
               VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (vkCreateImage(device, &ii, nullptr, &image_) != VK_SUCCESS)
        return false;
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(device, image_, &req);
    auto ai = vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    ai.allocationSize = req.size;
    ai.memoryTypeIndex = memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vkAllocateMemory(device, &ai, nullptr, &imageMemory_);
    vkBindImageMemory(device, image_, imageMemory_, 0);
    auto vi = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    vi.image = image_;
    vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vi.format = f;
    vi.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCreateImageView(device, &vi, nullptr, &view_);

    if (withPass) {
        VkAttachmentDescription colour{};
        colour.format = f;
        colour.samples = VK_SAMPLE_COUNT_1_BIT;
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD; // the scene is there already
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // With the same layout at both ends, the pass makes no transition of its own. The barriers
        // in frame() do that, and so serve the render pass and dynamic rendering alike.
        colour.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        colour.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
        VkSubpassDescription subpass{};
        subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
        subpass.colorAttachmentCount = 1;
        subpass.pColorAttachments = &ref;
        auto ri = vkStruct<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
        ri.attachmentCount = 1;
        ri.pAttachments = &colour;
        ri.subpassCount = 1;
        ri.pSubpasses = &subpass;
        vkCreateRenderPass(device, &ri, nullptr, &renderPass);
        auto fi = vkStruct<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
        fi.renderPass = renderPass;
        fi.attachmentCount = 1;
        fi.pAttachments = &view_;
        fi.width = w;
        fi.height = h;
        fi.layers = 1;
        vkCreateFramebuffer(device, &fi, nullptr, &framebuffer_);
    }

    slots_.assign(slotCount, Slot());
    std::vector<VkCommandBuffer> cmds(slotCount);
    auto ci = vkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    ci.commandPool = pool_;
    ci.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ci.commandBufferCount = slotCount;
    vkAllocateCommandBuffers(device, &ci, cmds.data());
    for (std::uint32_t i = 0; i < slotCount; ++i) {
        Slot& s = slots_[i];
        s.cmd = cmds[i];
        // Created unsignalled, so waiting on it before a submission would never end; the slot's
        // `pending` flag, false at first, keeps wait() away from it until then.
        auto fi = vkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
        vkCreateFence(device, &fi, nullptr, &s.fence);
        auto bi = vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
        // Four bytes per pixel, so `format` must be a 32-bit one. The cast makes the product
        // 64-bit; 640 x 480 gives 1,228,800 bytes.
        bi.size = static_cast<VkDeviceSize>(w) * h * 4;
        bi.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        vkCreateBuffer(device, &bi, nullptr, &s.staging);
        // `req` and `ai` are used again from the image, so both the size and the memory type are
        // set anew for this buffer.
        vkGetBufferMemoryRequirements(device, s.staging, &req);
        ai.allocationSize = req.size;
        ai.memoryTypeIndex =
            memoryType(req.memoryTypeBits,
                       VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        vkAllocateMemory(device, &ai, nullptr, &s.memory);
        vkBindBufferMemory(device, s.staging, s.memory, 0);
        // The memory stays mapped until vkFreeMemory, which unmaps it. Being host coherent, it
        // needs no flush after the scene is written and no invalidate before the pixels are read.
        vkMapMemory(device, s.memory, 0, VK_WHOLE_SIZE, 0, &s.data);
    }
    return true;
}

void OffscreenVulkan::destroyTarget() {
    if (!device)
        return;
    // The GPU may still be using the command buffers, staging buffers and image, so each pending
    // frame is waited for before anything is destroyed.
    finish();
    for (Slot& s : slots_) {
        vkDestroyFence(device, s.fence, nullptr);
        vkDestroyBuffer(device, s.staging, nullptr);
        vkFreeMemory(device, s.memory, nullptr);
        vkFreeCommandBuffers(device, pool_, 1, &s.cmd);
    }
    slots_.clear();
    // The framebuffer refers to the view and the view to the image, so they go in that order, and
    // the memory is freed once no image is bound to it.
    if (framebuffer_)
        vkDestroyFramebuffer(device, framebuffer_, nullptr);
    if (renderPass)
        vkDestroyRenderPass(device, renderPass, nullptr);
    if (view_)
        vkDestroyImageView(device, view_, nullptr);
    if (image_)
        vkDestroyImage(device, image_, nullptr);
    if (imageMemory_)
        vkFreeMemory(device, imageMemory_, nullptr);
    framebuffer_ = VK_NULL_HANDLE;
    renderPass = VK_NULL_HANDLE;
    view_ = VK_NULL_HANDLE;
    image_ = VK_NULL_HANDLE;
    imageMemory_ = VK_NULL_HANDLE;
}

void OffscreenVulkan::wait(Slot& s, std::uint32_t index) {
    if (!s.pending)
        return;
    vkWaitForFences(device, 1, &s.fence, VK_TRUE, UINT64_MAX);
    // Cleared before `done` runs, so a callback that waits for this slot again returns at once and
    // the frame is not delivered twice.
    s.pending = false;
    // Without copies the staging buffer holds no drawn pixels to hand over. The flag is read now,
    // not when the frame was recorded, so change it only while no slot is pending.
    if (done && copies) {
        // The image's rows run top first; the window's bottom first.
        const std::uint8_t* p = static_cast<const std::uint8_t*>(s.data);
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        std::vector<std::uint8_t> pixels(row * height);
        // With a height of 3, output rows 0, 1 and 2 come from image rows 2, 1 and 0.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(&pixels[y * row], p + (height - 1 - y) * row, row);
        done(index, pixels);
    }
}

// Goes by slot number, not by age: after frames in slots 0, 1, 2 and 0 again, the newest frame, in
// slot 0, is delivered first.
void OffscreenVulkan::finish() {
    for (std::uint32_t i = 0; i < slots_.size(); ++i)
        wait(slots_[i], i);
}

namespace {

// One barrier on the whole colour image, from what came before on the queue.
void imageBarrier(VkCommandBuffer cmd, VkImage image, VkImageLayout from, VkImageLayout to,
                  VkPipelineStageFlags srcStage, VkAccessFlags srcAccess,
                  VkPipelineStageFlags dstStage, VkAccessFlags dstAccess) {
    auto b = vkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
    b.srcAccessMask = srcAccess;
    b.dstAccessMask = dstAccess;
    b.oldLayout = from;
    b.newLayout = to;
    // The image stays on one queue family, so no ownership is transferred.
    b.srcQueueFamilyIndex = b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cmd, srcStage, dstStage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

} // namespace

// Returns once the frame is submitted; its pixels reach `done` at a later wait on the slot.
// `index` must be below the slot count given to makeTarget(), and `scene` must hold width x height
// x 4 bytes whenever it is copied.
void OffscreenVulkan::frame(std::uint32_t index, const std::vector<std::uint8_t>& scene,
                            const Record& outside, const Record& inside) {
    Slot& s = slots_[index];
    // The staging buffer both receives the scene and returns the pixels, so the last frame's
    // pixels have to be taken out before the scene overwrites them. The command buffer must not be
    // reset while it is pending either.
    wait(s, index);
    // A fence must be unsignalled when it is submitted, and the last frame left it signalled.
    vkResetFences(device, 1, &s.fence);
    vkResetCommandBuffer(s.cmd, 0);
    auto bi = vkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(s.cmd, &bi);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {width, height, 1};
    if (copies || first_) {
        // The scene's rows run bottom first; the image's top first.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(s.data) +
                            static_cast<std::size_t>(height - 1 - y) * width * 4,
                        scene.data() + static_cast<std::size_t>(y) * width * 4, width * 4);
        // All slots draw into the one image. Waiting on the transfer stage holds this copy back
        // until the previous frame's read-back has finished; no source access is needed, as that
        // frame only read there. The undefined layout on first use may discard contents, which the
        // copy replaces in full.
        imageBarrier(s.cmd, image_,
                     first_ ? VK_IMAGE_LAYOUT_UNDEFINED : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT, 0,
                     VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT);
        vkCmdCopyBufferToImage(s.cmd, s.staging, image_, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                               &region);
        imageBarrier(s.cmd, image_, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                     VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT,
                     VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                     VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    } else {
        // The old layout must be the one the previous frame ended in: naming it undefined here
        // could discard the pixels this frame draws over.
        imageBarrier(s.cmd, image_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                     VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT, 0,
                     VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                     VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
    }
    first_ = false;
    if (outside)
        outside(s.cmd);
    // Both branches load what the image holds, store the result and keep the same layout, so
    // `inside` meets the same conditions in either. `outside` comes before them because copies
    // cannot be recorded within a pass.
    if (renderPass) {
        auto rp = vkStruct<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
        rp.renderPass = renderPass;
        rp.framebuffer = framebuffer_;
        rp.renderArea.extent = {width, height};
        vkCmdBeginRenderPass(s.cmd, &rp, VK_SUBPASS_CONTENTS_INLINE);
        if (inside)
            inside(s.cmd);
        vkCmdEndRenderPass(s.cmd);
    } else {
        auto colour =
            vkStruct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
        colour.imageView = view_;
        colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        auto ri = vkStruct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
        ri.renderArea.extent = {width, height};
        ri.layerCount = 1;
        ri.colorAttachmentCount = 1;
        ri.pColorAttachments = &colour;
        vkCmdBeginRendering(s.cmd, &ri);
        if (inside)
            inside(s.cmd);
        vkCmdEndRendering(s.cmd);
    }
    // Done even when nothing is read back, since the next frame's first barrier expects the image
    // in this layout.
    imageBarrier(s.cmd, image_, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                 VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                 VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                 VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                 VK_ACCESS_TRANSFER_READ_BIT);
    if (copies)
        vkCmdCopyImageToBuffer(s.cmd, image_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, s.staging, 1,
                               &region);
    // The CPU reads the pixels after the fence.
    auto mb = vkStruct<VkMemoryBarrier>(VK_STRUCTURE_TYPE_MEMORY_BARRIER);
    // The fence tells the CPU that the copy has finished, but does not by itself make the written
    // bytes visible to it; this barrier does, coherent memory included.
    mb.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    mb.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
    vkCmdPipelineBarrier(s.cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                         &mb, 0, nullptr, 0, nullptr);
    vkEndCommandBuffer(s.cmd);
    auto si = vkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    si.commandBufferCount = 1;
    si.pCommandBuffers = &s.cmd;
    // No semaphores are needed between frames: they go to one queue, and a barrier also covers
    // commands submitted to it earlier.
    vkQueueSubmit(queue, 1, &si, s.fence);
    // From here on wait() blocks on the fence, which now has a submission that will signal it.
    s.pending = true;
}

} // namespace test
} // namespace vorlik
