// vorlik-glfw-vulkan-demo: how a GLFW program that draws with Vulkan embeds
// the console, step by step. The same host as the GLFW demo (examples/glfw-gl3/),
// which draws with OpenGL: compare them. The GLFW backend (vorlik::glfw) does
// the input, the clipboard and the content scale; the scene, the banner and
// the demo's variables are the examples' own (examples/common/), the scene's
// triangle drawn from its corners in pixels.
//
// The console makes no GL call (ConsoleRenderer::Headless): every frame the
// host builds the console's frame and vorlik::VulkanRenderer records it into
// the host's command buffer, its atlas upload before the render pass and its
// quads inside it, after the scene. Most of this file is the Vulkan a program
// has anyway: the instance, the device, the swapchain and the frame loop.
//
// The host keeps no pointer of its own to the console: it creates it with new
// and reaches it through gConsole from then on, also to delete it.
#include <vorlik/Console.h>
#include <vorlik/GlfwBackend.h>
#include <vorlik/VulkanRenderer.h>

#include "DemoBanner.h"
#include "DemoFunctions.h"
#include "DemoScene.h"
#include "DemoVariables.h"

#include "Triangle.frag.h"
#include "Triangle.vert.h"

#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace vorlik;

namespace {

const int kFontSize = 12; // at a content scale of 1; the backend passes the scale on
const std::uint32_t kFramesInFlight = 2;

template <class T> T vkStruct(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

// ---- the Vulkan a host has anyway -----------------------------------------

struct Frame {
    VkCommandBuffer cmd = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    VkSemaphore acquired = VK_NULL_HANDLE;
};

struct Host {
    VkInstance instance = VK_NULL_HANDLE;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    std::uint32_t family = 0;
    VkQueue queue = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    Frame frames[kFramesInFlight];

    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkExtent2D extent{0, 0};
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::vector<VkImageView> views;
    std::vector<VkFramebuffer> framebuffers;
    std::vector<VkSemaphore> presentable; // one per swapchain image

    VkPipelineLayout sceneLayout = VK_NULL_HANDLE;
    VkPipeline scene = VK_NULL_HANDLE;
};
Host gHost;

bool makeDevice(GLFWwindow* window) {
    std::uint32_t count = 0;
    const char** extensions = glfwGetRequiredInstanceExtensions(&count);
    auto app = vkStruct<VkApplicationInfo>(VK_STRUCTURE_TYPE_APPLICATION_INFO);
    app.pApplicationName = "vorlik-glfw-vulkan-demo";
    app.apiVersion = VK_API_VERSION_1_1;
    auto ii = vkStruct<VkInstanceCreateInfo>(VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO);
    ii.pApplicationInfo = &app;
    ii.enabledExtensionCount = count;
    ii.ppEnabledExtensionNames = extensions;
    if (!extensions || vkCreateInstance(&ii, nullptr, &gHost.instance) != VK_SUCCESS)
        return false;
    if (glfwCreateWindowSurface(gHost.instance, window, nullptr, &gHost.surface) != VK_SUCCESS)
        return false;
    vkEnumeratePhysicalDevices(gHost.instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(gHost.instance, &count, devices.data());
    for (VkPhysicalDevice d : devices) {
        vkGetPhysicalDeviceQueueFamilyProperties(d, &count, nullptr);
        std::vector<VkQueueFamilyProperties> families(count);
        vkGetPhysicalDeviceQueueFamilyProperties(d, &count, families.data());
        for (std::uint32_t i = 0; i < count && !gHost.physical; ++i) {
            VkBool32 present = VK_FALSE;
            vkGetPhysicalDeviceSurfaceSupportKHR(d, i, gHost.surface, &present);
            if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) && present) {
                gHost.physical = d;
                gHost.family = i;
            }
        }
    }
    if (!gHost.physical)
        return false;
    const float priority = 1.0f;
    auto qi = vkStruct<VkDeviceQueueCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO);
    qi.queueFamilyIndex = gHost.family;
    qi.queueCount = 1;
    qi.pQueuePriorities = &priority;
    const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    auto di = vkStruct<VkDeviceCreateInfo>(VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO);
    di.queueCreateInfoCount = 1;
    di.pQueueCreateInfos = &qi;
    di.enabledExtensionCount = 1;
    di.ppEnabledExtensionNames = &swapchainExtension;
    if (vkCreateDevice(gHost.physical, &di, nullptr, &gHost.device) != VK_SUCCESS)
        return false;
    vkGetDeviceQueue(gHost.device, gHost.family, 0, &gHost.queue);
    auto pi = vkStruct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    pi.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pi.queueFamilyIndex = gHost.family;
    vkCreateCommandPool(gHost.device, &pi, nullptr, &gHost.pool);
    for (Frame& f : gHost.frames) {
        auto ai =
            vkStruct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
        ai.commandPool = gHost.pool;
        ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        ai.commandBufferCount = 1;
        vkAllocateCommandBuffers(gHost.device, &ai, &f.cmd);
        auto fi = vkStruct<VkFenceCreateInfo>(VK_STRUCTURE_TYPE_FENCE_CREATE_INFO);
        fi.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        vkCreateFence(gHost.device, &fi, nullptr, &f.fence);
        auto si = vkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
        vkCreateSemaphore(gHost.device, &si, nullptr, &f.acquired);
    }
    return true;
}

// A UNORM format: the console's colours, and the scene's, stored as they are.
VkSurfaceFormatKHR surfaceFormat() {
    std::uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(gHost.physical, gHost.surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(gHost.physical, gHost.surface, &count, formats.data());
    for (const VkSurfaceFormatKHR& f : formats)
        if (f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM)
            return f;
    return formats.empty()
               ? VkSurfaceFormatKHR{VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR}
               : formats.front();
}

void makeRenderPass() {
    VkAttachmentDescription colour{};
    colour.format = gHost.format;
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    colour.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    VkAttachmentReference ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &ref;
    // The acquired image is written only once the presentation engine is done with it.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    auto ri = vkStruct<VkRenderPassCreateInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO);
    ri.attachmentCount = 1;
    ri.pAttachments = &colour;
    ri.subpassCount = 1;
    ri.pSubpasses = &subpass;
    ri.dependencyCount = 1;
    ri.pDependencies = &dependency;
    vkCreateRenderPass(gHost.device, &ri, nullptr, &gHost.renderPass);
}

VkShaderModule shaderModule(const std::uint32_t* code, std::size_t bytes) {
    auto mi = vkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    mi.codeSize = bytes;
    mi.pCode = code;
    VkShaderModule m = VK_NULL_HANDLE;
    vkCreateShaderModule(gHost.device, &mi, nullptr, &m);
    return m;
}

// The scene's pipeline: three corners from push constants, no vertex buffer.
void makeScenePipeline() {
    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof(float) * 24};
    auto li = vkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    li.pushConstantRangeCount = 1;
    li.pPushConstantRanges = &range;
    vkCreatePipelineLayout(gHost.device, &li, nullptr, &gHost.sceneLayout);
    VkShaderModule vert = shaderModule(kTriangle_vert, sizeof kTriangle_vert);
    VkShaderModule frag = shaderModule(kTriangle_frag, sizeof kTriangle_frag);
    VkPipelineShaderStageCreateInfo stages[2] = {};
    for (int i = 0; i < 2; ++i) {
        stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[i].module = i == 0 ? vert : frag;
        stages[i].pName = "main";
    }
    auto input = vkStruct<VkPipelineVertexInputStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    auto assembly = vkStruct<VkPipelineInputAssemblyStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    auto viewport = vkStruct<VkPipelineViewportStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    viewport.viewportCount = viewport.scissorCount = 1;
    auto raster = vkStruct<VkPipelineRasterizationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    auto multisample = vkStruct<VkPipelineMultisampleStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState attachment{};
    attachment.colorWriteMask = 0xf;
    auto blend = vkStruct<VkPipelineColorBlendStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;
    const VkDynamicState dynamics[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamic = vkStruct<VkPipelineDynamicStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamics;
    auto pi =
        vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    pi.stageCount = 2;
    pi.pStages = stages;
    pi.pVertexInputState = &input;
    pi.pInputAssemblyState = &assembly;
    pi.pViewportState = &viewport;
    pi.pRasterizationState = &raster;
    pi.pMultisampleState = &multisample;
    pi.pColorBlendState = &blend;
    pi.pDynamicState = &dynamic;
    pi.layout = gHost.sceneLayout;
    pi.renderPass = gHost.renderPass;
    vkCreateGraphicsPipelines(gHost.device, VK_NULL_HANDLE, 1, &pi, nullptr, &gHost.scene);
    vkDestroyShaderModule(gHost.device, vert, nullptr);
    vkDestroyShaderModule(gHost.device, frag, nullptr);
}

void destroySwapchain() {
    for (VkFramebuffer f : gHost.framebuffers)
        vkDestroyFramebuffer(gHost.device, f, nullptr);
    for (VkImageView v : gHost.views)
        vkDestroyImageView(gHost.device, v, nullptr);
    for (VkSemaphore s : gHost.presentable)
        vkDestroySemaphore(gHost.device, s, nullptr);
    gHost.framebuffers.clear();
    gHost.views.clear();
    gHost.presentable.clear();
    if (gHost.swapchain)
        vkDestroySwapchainKHR(gHost.device, gHost.swapchain, nullptr);
    gHost.swapchain = VK_NULL_HANDLE;
}

// The swapchain at the framebuffer's size; false while the window is empty (minimised).
bool makeSwapchain(GLFWwindow* window) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window, &w, &h);
    if (w <= 0 || h <= 0)
        return false;
    VkSurfaceCapabilitiesKHR caps;
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(gHost.physical, gHost.surface, &caps);
    gHost.extent = caps.currentExtent.width != UINT32_MAX
                       ? caps.currentExtent
                       : VkExtent2D{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    if (gHost.extent.width == 0 || gHost.extent.height == 0)
        return false;
    const VkSurfaceFormatKHR format = surfaceFormat();
    gHost.format = format.format;
    auto si = vkStruct<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
    si.surface = gHost.surface;
    si.minImageCount =
        std::max(caps.minImageCount, 3u); // not the frames in flight: any count works
    if (caps.maxImageCount)
        si.minImageCount = std::min(si.minImageCount, caps.maxImageCount);
    si.imageFormat = format.format;
    si.imageColorSpace = format.colorSpace;
    si.imageExtent = gHost.extent;
    si.imageArrayLayers = 1;
    si.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    si.preTransform = caps.currentTransform;
    si.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    si.presentMode = VK_PRESENT_MODE_FIFO_KHR; // paced to the display, always there
    si.clipped = VK_TRUE;
    if (vkCreateSwapchainKHR(gHost.device, &si, nullptr, &gHost.swapchain) != VK_SUCCESS)
        return false;
    if (!gHost.renderPass) {
        makeRenderPass();
        makeScenePipeline();
    }
    std::uint32_t count = 0;
    vkGetSwapchainImagesKHR(gHost.device, gHost.swapchain, &count, nullptr);
    std::vector<VkImage> images(count);
    vkGetSwapchainImagesKHR(gHost.device, gHost.swapchain, &count, images.data());
    for (VkImage image : images) {
        auto vi = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
        vi.image = image;
        vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
        vi.format = gHost.format;
        vi.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        VkImageView view = VK_NULL_HANDLE;
        vkCreateImageView(gHost.device, &vi, nullptr, &view);
        gHost.views.push_back(view);
        auto fi = vkStruct<VkFramebufferCreateInfo>(VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO);
        fi.renderPass = gHost.renderPass;
        fi.attachmentCount = 1;
        fi.pAttachments = &view;
        fi.width = gHost.extent.width;
        fi.height = gHost.extent.height;
        fi.layers = 1;
        VkFramebuffer framebuffer = VK_NULL_HANDLE;
        vkCreateFramebuffer(gHost.device, &fi, nullptr, &framebuffer);
        gHost.framebuffers.push_back(framebuffer);
        auto semaphore = vkStruct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
        VkSemaphore presentable = VK_NULL_HANDLE;
        vkCreateSemaphore(gHost.device, &semaphore, nullptr, &presentable);
        gHost.presentable.push_back(presentable);
    }
    return true;
}

// ---- the console's renderer -------------------------------------------------

VulkanRenderer gRenderer;

// Step 2 and every new swapchain: what the renderer draws into. The render
// pass stays, so the renderer keeps its pipeline and its atlas.
bool restoreRenderer() {
    VulkanRendererInfo info;
    info.instance = gHost.instance;
    info.physicalDevice = gHost.physical;
    info.device = gHost.device;
    info.queueFamily = gHost.family;
    info.framesInFlight = kFramesInFlight; // not the swapchain's image count
    info.renderPass = gHost.renderPass;
    info.subpass = 0;
    info.colorFormat = gHost.format;
    info.width = gHost.extent.width;
    info.height = gHost.extent.height;
    return gRenderer.restore(info);
}

bool gResized = false;
void resized(GLFWwindow*, int, int) {
    gResized = true;
}

// A new swapchain; the host waits for its own device before destroying it.
void remakeSwapchain(GLFWwindow* window) {
    vkDeviceWaitIdle(gHost.device);
    destroySwapchain();
    if (makeSwapchain(window))
        restoreRenderer();
}

// ---- a frame ----------------------------------------------------------------

void drawScene(VkCommandBuffer cmd) {
    const float w = static_cast<float>(gHost.extent.width);
    const float h = static_cast<float>(gHost.extent.height);
    float corners[24];
    int i = 0;
    const auto triangle =
        demo::flatTriangle(static_cast<int>(w), static_cast<int>(h), demo::triangleSize());
    for (const demo::FlatCorner& c : triangle) {
        corners[i * 4 + 0] = c.x;
        corners[i * 4 + 1] = c.y;
        corners[i * 4 + 2] = w;
        corners[i * 4 + 3] = h;
        corners[12 + i * 4 + 0] = c.r / 255.0f;
        corners[12 + i * 4 + 1] = c.g / 255.0f;
        corners[12 + i * 4 + 2] = c.b / 255.0f;
        corners[12 + i * 4 + 3] = 1.0f;
        ++i;
    }
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, gHost.scene);
    const VkViewport viewport{0.0f, 0.0f, w, h, 0.0f, 1.0f};
    vkCmdSetViewport(cmd, 0, 1, &viewport);
    const VkRect2D scissor{{0, 0}, gHost.extent};
    vkCmdSetScissor(cmd, 0, 1, &scissor);
    vkCmdPushConstants(cmd, gHost.sceneLayout, VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof corners,
                       corners);
    vkCmdDraw(cmd, 3, 1, 0, 0);
}

void drawFrame(GLFWwindow* window, std::uint32_t slot) {
    Frame& f = gHost.frames[slot];
    // The slot's last frame is past: the renderer may reuse what that frame used.
    vkWaitForFences(gHost.device, 1, &f.fence, VK_TRUE, UINT64_MAX);
    std::uint32_t image = 0;
    VkResult r = vkAcquireNextImageKHR(gHost.device, gHost.swapchain, UINT64_MAX, f.acquired,
                                       VK_NULL_HANDLE, &image);
    if (r == VK_ERROR_OUT_OF_DATE_KHR) {
        remakeSwapchain(window);
        return;
    }
    vkResetFences(gHost.device, 1, &f.fence);

    // Step 4: the console's frame for the whole drawable, built every frame
    // (the slide-in and the blink move with the clock), recorded in two parts.
    const int viewport[4] = {0, 0, static_cast<int>(gHost.extent.width),
                             static_cast<int>(gHost.extent.height)};
    ConsoleFrame frame;
    gConsole->buildFrame(viewport, &frame);

    vkResetCommandBuffer(f.cmd, 0);
    auto bi = vkStruct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(f.cmd, &bi);
    gRenderer.upload(frame, f.cmd, slot); // outside the render pass: the atlas's new rows
    VkClearValue clear{};
    clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    auto rp = vkStruct<VkRenderPassBeginInfo>(VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO);
    rp.renderPass = gHost.renderPass;
    rp.framebuffer = gHost.framebuffers[image];
    rp.renderArea.extent = gHost.extent;
    rp.clearValueCount = 1;
    rp.pClearValues = &clear;
    vkCmdBeginRenderPass(f.cmd, &rp, VK_SUBPASS_CONTENTS_INLINE);
    drawScene(f.cmd);
    gRenderer.draw(frame, f.cmd, slot); // last, over the scene
    vkCmdEndRenderPass(f.cmd);
    vkEndCommandBuffer(f.cmd);

    const VkPipelineStageFlags wait = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    auto si = vkStruct<VkSubmitInfo>(VK_STRUCTURE_TYPE_SUBMIT_INFO);
    si.waitSemaphoreCount = 1;
    si.pWaitSemaphores = &f.acquired;
    si.pWaitDstStageMask = &wait;
    si.commandBufferCount = 1;
    si.pCommandBuffers = &f.cmd;
    si.signalSemaphoreCount = 1;
    si.pSignalSemaphores = &gHost.presentable[image];
    vkQueueSubmit(gHost.queue, 1, &si, f.fence);
    auto pi = vkStruct<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
    pi.waitSemaphoreCount = 1;
    pi.pWaitSemaphores = &gHost.presentable[image];
    pi.swapchainCount = 1;
    pi.pSwapchains = &gHost.swapchain;
    pi.pImageIndices = &image;
    r = vkQueuePresentKHR(gHost.queue, &pi);
    if (r == VK_ERROR_OUT_OF_DATE_KHR || r == VK_SUBOPTIMAL_KHR || gResized) {
        gResized = false;
        remakeSwapchain(window);
    }
}

void destroyHost() {
    destroySwapchain();
    for (Frame& f : gHost.frames) {
        vkDestroyFence(gHost.device, f.fence, nullptr);
        vkDestroySemaphore(gHost.device, f.acquired, nullptr);
    }
    vkDestroyPipeline(gHost.device, gHost.scene, nullptr);
    vkDestroyPipelineLayout(gHost.device, gHost.sceneLayout, nullptr);
    vkDestroyRenderPass(gHost.device, gHost.renderPass, nullptr);
    vkDestroyCommandPool(gHost.device, gHost.pool, nullptr);
    vkDestroyDevice(gHost.device, nullptr);
    vkDestroySurfaceKHR(gHost.instance, gHost.surface, nullptr);
    vkDestroyInstance(gHost.instance, nullptr);
}

// The host's own key callback, installed before the console's backend: it gets
// every key the console leaves, Escape among them.
void hostKey(GLFWwindow* window, int key, int, int action, int) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE); // the clean-up below deletes the console
}

} // namespace

int main() {
    // Step 1: the window (with no GL context), the device and the swapchain come first.
    if (!glfwInit() || !glfwVulkanSupported()) {
        std::fprintf(stderr, "vorlik-glfw-vulkan-demo: no Vulkan loader\n");
        return 1;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    GLFWwindow* window = glfwCreateWindow(800, 600, "Vorlik GLFW Vulkan Demo", nullptr, nullptr);
    if (!window || !makeDevice(window) || !makeSwapchain(window)) {
        std::fprintf(stderr, "vorlik-glfw-vulkan-demo: no Vulkan window\n");
        glfwTerminate();
        return 1;
    }
    glfwSetWindowPos(window, 300, 50);
    glfwSetFramebufferSizeCallback(window, resized);
    glfwSetKeyCallback(window, hostKey);

    // Step 2: create the console with no GL renderer, and its Vulkan renderer
    // on the host's device; turn on extended mode. The console sets gConsole,
    // loads "cvar.ini" and registers its built-in functions; it starts open, sliding in.
    new Console(nullptr, nullptr, kFontSize, 0.75f, ConsoleRenderer::Headless);
    demo::registerFunctions(); // "add", the demo's own function
    gConsole->enableExtendedMode();
    demo::registerTypedCommand(); // "spawn", checked and completed by the console
    if (!restoreRenderer())
        std::fprintf(stderr, "vorlik-glfw-vulkan-demo: the console's renderer failed\n");

    // Step 3: attach the backend. Its callbacks go in front of the host's and
    // pass on what the console leaves; the toggle key is never typed.
    glfw::attach(window);

    // The banner, the help and the tips; this renderer draws colour escapes.
    demo::StartUpText text{"GLFW Vulkan"};
    text.colourTip = true;
    demo::showStartUpText(text);

    std::uint32_t slot = 0;
    while (!glfwWindowShouldClose(window)) {
        if (gHost.swapchain) {
            drawFrame(window, slot);
            slot = (slot + 1) % kFramesInFlight;
        } else {
            glfwWaitEvents(); // minimised: nothing to draw until the window has a size
            remakeSwapchain(window);
        }
        glfwPollEvents();
    }

    // Step 5: clean up in reverse, once the device is idle. Deleting the
    // console writes "cvar.ini"; release() destroys what the renderer made.
    vkDeviceWaitIdle(gHost.device);
    glfw::detach();
    delete gConsole;
    gRenderer.release();
    destroyHost();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
