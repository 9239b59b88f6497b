// The Vulkan renderer: a frame as instanced quads recorded into the host's
// command buffer. It reads the frame and the atlas, nothing else.
//
// What it records, and where:
//   upload(), outside the render pass: when the atlas changed, a barrier
//     (the fragment shader's reads of earlier frames before the copy), the
//     copy of the changed rows from this slot's staging buffer, and a barrier
//     (the copy before this frame's reads). Nothing when the atlas is as
//     uploaded. The slot's vertex buffer is written by the CPU, mapped.
//   draw(), inside the render pass: the pipeline, the slot's descriptor set,
//     viewport and scissor (both dynamic), push constants, and up to three
//     draws: the band in the band's box, then the fills and the glyphs in the
//     text box. The host's viewport and scissor are left as these; it sets its
//     own again if it draws after the console.
// It never submits, waits or idles the device or a queue.
//
// Colours reach the shader as the bytes the software renderer computes, so a
// UNORM target stores those bytes and blends them as the software renderer
// does (lavapipe's blending divides by 255 as llvmpipe's does).
#include <vorlik/VulkanRenderer.h>

#include "renderers/vulkan/ConsoleShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vorlik {

namespace {

// The device functions the renderer calls, and nothing else: a host's
// dispatch that counts calls sees every one of them asked for by name.
#define VORLIK_VK_DEVICE_FUNCTIONS(X)                                                              \
    X(vkCreateBuffer)                                                                              \
    X(vkDestroyBuffer)                                                                             \
    X(vkGetBufferMemoryRequirements)                                                               \
    X(vkAllocateMemory)                                                                            \
    X(vkFreeMemory)                                                                                \
    X(vkBindBufferMemory)                                                                          \
    X(vkMapMemory)                                                                                 \
    X(vkUnmapMemory)                                                                               \
    X(vkCreateImage)                                                                               \
    X(vkDestroyImage)                                                                              \
    X(vkGetImageMemoryRequirements)                                                                \
    X(vkBindImageMemory)                                                                           \
    X(vkCreateImageView)                                                                           \
    X(vkDestroyImageView)                                                                          \
    X(vkCreateSampler)                                                                             \
    X(vkDestroySampler)                                                                            \
    X(vkCreateDescriptorSetLayout)                                                                 \
    X(vkDestroyDescriptorSetLayout)                                                                \
    X(vkCreateDescriptorPool)                                                                      \
    X(vkDestroyDescriptorPool)                                                                     \
    X(vkAllocateDescriptorSets)                                                                    \
    X(vkUpdateDescriptorSets)                                                                      \
    X(vkCreatePipelineLayout)                                                                      \
    X(vkDestroyPipelineLayout)                                                                     \
    X(vkCreateShaderModule)                                                                        \
    X(vkDestroyShaderModule)                                                                       \
    X(vkCreateGraphicsPipelines)                                                                   \
    X(vkDestroyPipeline)                                                                           \
    X(vkCmdPipelineBarrier)                                                                        \
    X(vkCmdCopyBufferToImage)                                                                      \
    X(vkCmdBindPipeline)                                                                           \
    X(vkCmdBindDescriptorSets)                                                                     \
    X(vkCmdBindVertexBuffers)                                                                      \
    X(vkCmdPushConstants)                                                                          \
    X(vkCmdSetViewport)                                                                            \
    X(vkCmdSetScissor)                                                                             \
    X(vkCmdDraw)

struct DeviceFunctions {
#define VORLIK_VK_MEMBER(name) PFN_##name name = nullptr;
    VORLIK_VK_DEVICE_FUNCTIONS(VORLIK_VK_MEMBER)
#undef VORLIK_VK_MEMBER
};

// A Vulkan structure zeroed but for its type.
template <class T> T vkStruct(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

// One quad as the vertex shader reads it.
struct Quad {
    std::int32_t rect[4];  // window pixels x0, y0, x1, y1
    std::int32_t texel[4]; // u, v, kind, unused
    std::uint8_t colour[4];
};
const std::int32_t kPlain = 0, kGlyph = 1;

struct PushConstants {
    float extent[2];
    std::int32_t atlas[2];
    std::int32_t srgb;
};

// As the software renderer turns a component into a byte.
std::uint8_t unorm8(float c) {
    if (!(c > 0.0f))
        return 0;
    if (c >= 1.0f)
        return 255;
    const float scaled = c * (255.0f / 256.0f);
    return static_cast<std::uint8_t>(std::nearbyint(scaled * 256.0f));
}

bool isSrgb(VkFormat f) {
    switch (f) {
    case VK_FORMAT_R8_SRGB:
    case VK_FORMAT_R8G8_SRGB:
    case VK_FORMAT_R8G8B8_SRGB:
    case VK_FORMAT_B8G8R8_SRGB:
    case VK_FORMAT_R8G8B8A8_SRGB:
    case VK_FORMAT_B8G8R8A8_SRGB:
    case VK_FORMAT_A8B8G8R8_SRGB_PACK32:
        return true;
    default:
        return false;
    }
}

// A buffer the CPU writes, with its memory mapped for its whole life.
struct MappedBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* data = nullptr;
    VkDeviceSize size = 0;
};

struct AtlasImage {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    int width = 0, height = 0; // texels it holds room for
    std::uint64_t serial = 0;  // which image this is: a handle's value may come back
};

// What a frame slot owns: it is written only while the host records that slot,
// when the GPU is done with the slot's last frame.
struct Slot {
    MappedBuffer staging, vertices;
    VkDescriptorSet set = VK_NULL_HANDLE;
    std::uint64_t setAtlas = 0; // the serial of the atlas image the set points to
    bool prepared = false;      // upload() ran for the frame draw() gets next
    std::uint32_t band = 0, plain = 0, glyphs = 0; // quads in the vertex buffer, in order
    std::int32_t atlasSize[2] = {0, 0};
};

// An object replaced while frames in flight may still use it: destroyed once
// every slot has been recorded again since.
struct Retired {
    AtlasImage atlas;
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::vector<bool> pending; // slots whose last frame may still use it
};

struct PipelineKey {
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    std::uint32_t subpass = 0;
    bool operator==(const PipelineKey& o) const {
        return format == o.format && samples == o.samples && renderPass == o.renderPass &&
               subpass == o.subpass;
    }
};

PipelineKey keyOf(const VulkanRendererInfo& info) {
    return {info.colorFormat, info.samples, info.renderPass, info.subpass};
}

} // namespace

struct VulkanRenderer::State {
    VulkanRendererInfo info;
    DeviceFunctions vk;
    VkPhysicalDeviceMemoryProperties memory{};
    bool ready = false;

    VkSampler sampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    PipelineKey key;

    AtlasImage atlas;
    std::uint64_t atlasSerial = 0;
    bool atlasReadable = false; // in the shader-read layout, its rows as uploaded
    std::uint64_t generation = 0, revision = 0;
    int uploadedHeight = 0, uploadedOpenRow = 0;

    std::vector<Slot> slots;
    std::vector<Retired> retired;
    std::vector<Quad> quads; // the frame's, before they are copied to the slot

    bool load();
    bool makeShared();
    bool makePipeline();
    void destroyShared();
    std::uint32_t memoryType(std::uint32_t bits, VkMemoryPropertyFlags flags) const;
    bool makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, MappedBuffer* out);
    void destroyBuffer(MappedBuffer* b);
    bool ensureBuffer(MappedBuffer* b, VkDeviceSize size, VkBufferUsageFlags usage);
    bool makeAtlas(int width, int height, AtlasImage* out);
    void destroyAtlas(AtlasImage* a);
    void retire(const AtlasImage& a, VkPipeline p);
    void slotBegins(std::uint32_t slot);
    void collectQuads(const ConsoleFrame& frame, Slot* slot);
    bool uploadAtlas(const GlyphAtlas& atlas, VkCommandBuffer cmd, Slot* slot);
    void copyRows(const GlyphAtlas& atlas, int first, VkCommandBuffer cmd, Slot* slot);
    void pointSet(Slot* slot);
};

namespace {

bool atlasUsable(const GlyphAtlas* a) {
    return a && a->width > 0 && a->height > 0 &&
           a->pixels.size() >= static_cast<std::size_t>(a->width) * a->height;
}

// A box of x, y, width, height in window pixels as a framebuffer scissor, cut to
// the target; false when nothing of it is left.
bool scissorOf(const int box[4], std::uint32_t width, std::uint32_t height, VkRect2D* out) {
    const long long x0 = std::max<long long>(box[0], 0);
    const long long y0 = std::max<long long>(box[1], 0);
    const long long x1 = std::min<long long>(static_cast<long long>(box[0]) + box[2], width);
    const long long y1 = std::min<long long>(static_cast<long long>(box[1]) + box[3], height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    out->offset = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(height - y1)};
    out->extent = {static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)};
    return true;
}

Quad quadOf(int x0, int y0, int x1, int y1, const std::uint8_t colour[4]) {
    Quad q{{x0, y0, x1, y1}, {0, 0, kPlain, 0}, {colour[0], colour[1], colour[2], colour[3]}};
    return q;
}

} // namespace

bool VulkanRenderer::State::load() {
    PFN_vkGetInstanceProcAddr gipa =
        info.getInstanceProcAddr ? info.getInstanceProcAddr : vkGetInstanceProcAddr;
    auto memoryProperties = reinterpret_cast<PFN_vkGetPhysicalDeviceMemoryProperties>(
        gipa(info.instance, "vkGetPhysicalDeviceMemoryProperties"));
    PFN_vkGetDeviceProcAddr gdpa = info.getDeviceProcAddr;
    if (!gdpa)
        gdpa =
            reinterpret_cast<PFN_vkGetDeviceProcAddr>(gipa(info.instance, "vkGetDeviceProcAddr"));
    if (!memoryProperties || !gdpa)
        return false;
    memoryProperties(info.physicalDevice, &memory);
    bool all = true;
#define VORLIK_VK_LOAD(name)                                                                       \
    vk.name = reinterpret_cast<PFN_##name>(gdpa(info.device, #name));                              \
    all = all && vk.name;
    VORLIK_VK_DEVICE_FUNCTIONS(VORLIK_VK_LOAD)
#undef VORLIK_VK_LOAD
    return all;
}

std::uint32_t VulkanRenderer::State::memoryType(std::uint32_t bits,
                                                VkMemoryPropertyFlags flags) const {
    for (std::uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (memory.memoryTypes[i].propertyFlags & flags) == flags)
            return i;
    return UINT32_MAX;
}

bool VulkanRenderer::State::makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage,
                                       MappedBuffer* out) {
    auto bi = vkStruct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    bi.size = size;
    bi.usage = usage;
    bi.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vk.vkCreateBuffer(info.device, &bi, nullptr, &out->buffer) != VK_SUCCESS)
        return false;
    VkMemoryRequirements req;
    vk.vkGetBufferMemoryRequirements(info.device, out->buffer, &req);
    // Coherent: what the CPU writes before the host's submission is seen by
    // the commands it submits, with no flush.
    const std::uint32_t type =
        memoryType(req.memoryTypeBits,
                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    auto ai = vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    ai.allocationSize = req.size;
    ai.memoryTypeIndex = type;
    if (type == UINT32_MAX ||
        vk.vkAllocateMemory(info.device, &ai, nullptr, &out->memory) != VK_SUCCESS ||
        vk.vkBindBufferMemory(info.device, out->buffer, out->memory, 0) != VK_SUCCESS ||
        vk.vkMapMemory(info.device, out->memory, 0, VK_WHOLE_SIZE, 0, &out->data) != VK_SUCCESS) {
        destroyBuffer(out);
        return false;
    }
    out->size = size;
    return true;
}

void VulkanRenderer::State::destroyBuffer(MappedBuffer* b) {
    if (b->buffer)
        vk.vkDestroyBuffer(info.device, b->buffer, nullptr);
    if (b->memory)
        vk.vkFreeMemory(info.device, b->memory, nullptr); // unmaps it
    *b = MappedBuffer();
}

// The slot's last frame is past, so the buffer it outgrew goes at once.
bool VulkanRenderer::State::ensureBuffer(MappedBuffer* b, VkDeviceSize size,
                                         VkBufferUsageFlags usage) {
    if (b->size >= size)
        return true;
    destroyBuffer(b);
    VkDeviceSize grown = 4096;
    while (grown < size)
        grown *= 2;
    return makeBuffer(grown, usage, b);
}

bool VulkanRenderer::State::makeAtlas(int width, int height, AtlasImage* out) {
    auto ii = vkStruct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    ii.imageType = VK_IMAGE_TYPE_2D;
    ii.format = VK_FORMAT_R8_UNORM;
    ii.extent = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1};
    ii.mipLevels = 1;
    ii.arrayLayers = 1;
    ii.samples = VK_SAMPLE_COUNT_1_BIT;
    ii.tiling = VK_IMAGE_TILING_OPTIMAL;
    ii.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    ii.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ii.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vk.vkCreateImage(info.device, &ii, nullptr, &out->image) != VK_SUCCESS)
        return false;
    VkMemoryRequirements req;
    vk.vkGetImageMemoryRequirements(info.device, out->image, &req);
    std::uint32_t type = memoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (type == UINT32_MAX)
        type = memoryType(req.memoryTypeBits, 0);
    auto ai = vkStruct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    ai.allocationSize = req.size;
    ai.memoryTypeIndex = type;
    auto vi = vkStruct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    vi.image = out->image;
    vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vi.format = VK_FORMAT_R8_UNORM;
    vi.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (type == UINT32_MAX ||
        vk.vkAllocateMemory(info.device, &ai, nullptr, &out->memory) != VK_SUCCESS ||
        vk.vkBindImageMemory(info.device, out->image, out->memory, 0) != VK_SUCCESS ||
        vk.vkCreateImageView(info.device, &vi, nullptr, &out->view) != VK_SUCCESS) {
        destroyAtlas(out);
        return false;
    }
    out->width = width;
    out->height = height;
    out->serial = ++atlasSerial;
    return true;
}

void VulkanRenderer::State::destroyAtlas(AtlasImage* a) {
    if (a->view)
        vk.vkDestroyImageView(info.device, a->view, nullptr);
    if (a->image)
        vk.vkDestroyImage(info.device, a->image, nullptr);
    if (a->memory)
        vk.vkFreeMemory(info.device, a->memory, nullptr);
    *a = AtlasImage();
}

// The slot that is being recorded no longer needs what was replaced; the
// others may, until each is recorded again.
void VulkanRenderer::State::retire(const AtlasImage& a, VkPipeline p) {
    if (!a.image && !p)
        return;
    Retired r;
    r.atlas = a;
    r.pipeline = p;
    r.pending.assign(slots.size(), true);
    retired.push_back(r);
}

void VulkanRenderer::State::slotBegins(std::uint32_t slot) {
    for (Retired& r : retired)
        r.pending[slot] = false;
    auto past = [](const Retired& r) {
        return std::none_of(r.pending.begin(), r.pending.end(), [](bool b) { return b; });
    };
    for (Retired& r : retired)
        if (past(r)) {
            destroyAtlas(&r.atlas);
            if (r.pipeline)
                vk.vkDestroyPipeline(info.device, r.pipeline, nullptr);
        }
    retired.erase(std::remove_if(retired.begin(), retired.end(), past), retired.end());
}

bool VulkanRenderer::State::makeShared() {
    auto si = vkStruct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    si.magFilter = si.minFilter = VK_FILTER_NEAREST;
    si.addressModeU = si.addressModeV = si.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    si.maxLod = 0.0f;
    if (vk.vkCreateSampler(info.device, &si, nullptr, &sampler) != VK_SUCCESS)
        return false;

    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    binding.pImmutableSamplers = &sampler;
    auto li = vkStruct<VkDescriptorSetLayoutCreateInfo>(
        VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    li.bindingCount = 1;
    li.pBindings = &binding;
    if (vk.vkCreateDescriptorSetLayout(info.device, &li, nullptr, &setLayout) != VK_SUCCESS)
        return false;

    // One set per slot, and the pool holds exactly those: nothing for the host to size.
    const std::uint32_t count = static_cast<std::uint32_t>(slots.size());
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, count};
    auto pi = vkStruct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    pi.maxSets = count;
    pi.poolSizeCount = 1;
    pi.pPoolSizes = &size;
    if (vk.vkCreateDescriptorPool(info.device, &pi, nullptr, &pool) != VK_SUCCESS)
        return false;
    std::vector<VkDescriptorSetLayout> layouts(count, setLayout);
    std::vector<VkDescriptorSet> sets(count);
    auto ai = vkStruct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    ai.descriptorPool = pool;
    ai.descriptorSetCount = count;
    ai.pSetLayouts = layouts.data();
    if (vk.vkAllocateDescriptorSets(info.device, &ai, sets.data()) != VK_SUCCESS)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        slots[i].set = sets[i];

    VkPushConstantRange range{VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                              sizeof(PushConstants)};
    auto pli = vkStruct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    pli.setLayoutCount = 1;
    pli.pSetLayouts = &setLayout;
    pli.pushConstantRangeCount = 1;
    pli.pPushConstantRanges = &range;
    return vk.vkCreatePipelineLayout(info.device, &pli, nullptr, &layout) == VK_SUCCESS;
}

bool VulkanRenderer::State::makePipeline() {
    VkShaderModule modules[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    const std::uint32_t* code[2] = {kConsoleQuadVert, kConsoleQuadFrag};
    const std::size_t bytes[2] = {sizeof kConsoleQuadVert, sizeof kConsoleQuadFrag};
    bool made = true;
    for (int i = 0; i < 2 && made; ++i) {
        auto mi = vkStruct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        mi.codeSize = bytes[i];
        mi.pCode = code[i];
        made = vk.vkCreateShaderModule(info.device, &mi, nullptr, &modules[i]) == VK_SUCCESS;
    }
    VkPipelineShaderStageCreateInfo stages[2] = {};
    for (int i = 0; i < 2; ++i) {
        stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[i].module = modules[i];
        stages[i].pName = "main";
    }
    const VkVertexInputBindingDescription binding{0, sizeof(Quad), VK_VERTEX_INPUT_RATE_INSTANCE};
    const VkVertexInputAttributeDescription attributes[3] = {
        {0, 0, VK_FORMAT_R32G32B32A32_SINT, offsetof(Quad, rect)},
        {1, 0, VK_FORMAT_R32G32B32A32_SINT, offsetof(Quad, texel)},
        {2, 0, VK_FORMAT_R8G8B8A8_UNORM, offsetof(Quad, colour)},
    };
    auto input = vkStruct<VkPipelineVertexInputStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    input.vertexBindingDescriptionCount = 1;
    input.pVertexBindingDescriptions = &binding;
    input.vertexAttributeDescriptionCount = 3;
    input.pVertexAttributeDescriptions = attributes;
    auto assembly = vkStruct<VkPipelineInputAssemblyStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    auto viewportState = vkStruct<VkPipelineViewportStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    viewportState.viewportCount = 1;
    viewportState.scissorCount = 1;
    auto raster = vkStruct<VkPipelineRasterizationStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    auto multisample = vkStruct<VkPipelineMultisampleStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    multisample.rasterizationSamples = info.samples;
    auto depth = vkStruct<VkPipelineDepthStencilStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO); // all off: drawn on top
    // Source alpha, one minus source alpha on all four channels, as the band is
    // blended; a fill or a glyph has alpha 1, which leaves its bytes exact.
    VkPipelineColorBlendAttachmentState blend{};
    blend.blendEnable = VK_TRUE;
    blend.srcColorBlendFactor = blend.srcAlphaBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend.dstColorBlendFactor = blend.dstAlphaBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend.colorBlendOp = blend.alphaBlendOp = VK_BLEND_OP_ADD;
    blend.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT |
                           VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    auto blendState = vkStruct<VkPipelineColorBlendStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blendState.attachmentCount = 1;
    blendState.pAttachments = &blend;
    const VkDynamicState dynamics[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamic = vkStruct<VkPipelineDynamicStateCreateInfo>(
        VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamics;
    auto rendering =
        vkStruct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &info.colorFormat;

    auto pi =
        vkStruct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    pi.pNext = info.renderPass ? nullptr : &rendering;
    pi.stageCount = 2;
    pi.pStages = stages;
    pi.pVertexInputState = &input;
    pi.pInputAssemblyState = &assembly;
    pi.pViewportState = &viewportState;
    pi.pRasterizationState = &raster;
    pi.pMultisampleState = &multisample;
    pi.pDepthStencilState = &depth;
    pi.pColorBlendState = &blendState;
    pi.pDynamicState = &dynamic;
    pi.layout = layout;
    pi.renderPass = info.renderPass;
    pi.subpass = info.subpass;
    made = made && vk.vkCreateGraphicsPipelines(info.device, VK_NULL_HANDLE, 1, &pi, nullptr,
                                                &pipeline) == VK_SUCCESS;
    for (VkShaderModule m : modules)
        if (m)
            vk.vkDestroyShaderModule(info.device, m, nullptr);
    key = keyOf(info);
    return made;
}

void VulkanRenderer::State::destroyShared() {
    for (Retired& r : retired) {
        destroyAtlas(&r.atlas);
        if (r.pipeline)
            vk.vkDestroyPipeline(info.device, r.pipeline, nullptr);
    }
    retired.clear();
    for (Slot& s : slots) {
        destroyBuffer(&s.staging);
        destroyBuffer(&s.vertices);
    }
    slots.clear();
    destroyAtlas(&atlas);
    atlasReadable = false;
    generation = revision = 0;
    uploadedHeight = uploadedOpenRow = 0;
    if (pipeline)
        vk.vkDestroyPipeline(info.device, pipeline, nullptr);
    if (layout)
        vk.vkDestroyPipelineLayout(info.device, layout, nullptr);
    if (pool) // frees its sets
        vk.vkDestroyDescriptorPool(info.device, pool, nullptr);
    if (setLayout)
        vk.vkDestroyDescriptorSetLayout(info.device, setLayout, nullptr);
    if (sampler)
        vk.vkDestroySampler(info.device, sampler, nullptr);
    pipeline = VK_NULL_HANDLE;
    layout = VK_NULL_HANDLE;
    pool = VK_NULL_HANDLE;
    setLayout = VK_NULL_HANDLE;
    sampler = VK_NULL_HANDLE;
}

// The band, then the fills, then the glyphs: each group is one draw, in the
// frame's order, so a later glyph covers an earlier one as in the software renderer.
void VulkanRenderer::State::collectQuads(const ConsoleFrame& f, Slot* slot) {
    quads.clear();
    slot->band = slot->plain = slot->glyphs = 0;
    if (!f.drawn)
        return;
    const std::uint8_t band[4] = {unorm8(f.bandColor[0]), unorm8(f.bandColor[1]),
                                  unorm8(f.bandColor[2]), unorm8(f.bandColor[3])};
    quads.push_back(quadOf(f.bandRect[0], f.bandRect[1], f.bandRect[2], f.bandRect[3], band));
    slot->band = 1;
    if (!f.textShown)
        return;
    for (const FrameRect& r : f.rects) {
        const std::uint8_t c[4] = {unorm8(r.r), unorm8(r.g), unorm8(r.b), 255};
        quads.push_back(quadOf(r.x0, r.y0, r.x1, r.y1, c));
    }
    slot->plain = static_cast<std::uint32_t>(f.rects.size());
    if (!atlasUsable(f.atlas))
        return;
    for (const FrameGlyph& g : f.glyphs) {
        const std::uint8_t c[4] = {unorm8(g.r), unorm8(g.g), unorm8(g.b), 255};
        Quad q = quadOf(g.x0, g.y0, g.x1, g.y1, c);
        q.texel[0] = g.u;
        q.texel[1] = g.v;
        q.texel[2] = kGlyph;
        quads.push_back(q);
    }
    slot->glyphs = static_cast<std::uint32_t>(f.glyphs.size());
}

// Rows [first, height) of the atlas into its image, between the two barriers.
void VulkanRenderer::State::copyRows(const GlyphAtlas& a, int first, VkCommandBuffer cmd,
                                     Slot* slot) {
    const std::size_t offset = static_cast<std::size_t>(first) * a.width;
    const std::size_t bytes = static_cast<std::size_t>(a.height - first) * a.width;
    std::memcpy(slot->staging.data, a.pixels.data() + offset, bytes);

    auto before = vkStruct<VkImageMemoryBarrier>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER);
    // Earlier frames' reads finish before the copy writes (their command
    // buffers come before this one on the queue).
    before.srcAccessMask = atlasReadable ? VK_ACCESS_SHADER_READ_BIT : 0;
    before.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    before.oldLayout =
        atlasReadable ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_UNDEFINED;
    before.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    before.srcQueueFamilyIndex = before.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    before.image = atlas.image;
    before.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vk.vkCmdPipelineBarrier(cmd,
                            atlasReadable ? VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT
                                          : VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                            VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0, nullptr, 1, &before);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageOffset = {0, first, 0}; // image row r is the atlas's row r
    region.imageExtent = {static_cast<std::uint32_t>(a.width),
                          static_cast<std::uint32_t>(a.height - first), 1};
    vk.vkCmdCopyBufferToImage(cmd, slot->staging.buffer, atlas.image,
                              VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    VkImageMemoryBarrier after = before;
    after.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    after.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    after.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    after.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    vk.vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT,
                            VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr, 1,
                            &after);
    atlasReadable = true;
}

// A new generation, or an atlas taller than the image, is copied whole (into a
// new image when it does not fit); a new revision copies the rows from the
// open row the last upload saw.
bool VulkanRenderer::State::uploadAtlas(const GlyphAtlas& a, VkCommandBuffer cmd, Slot* slot) {
    const bool fits = atlas.image && a.width == atlas.width && a.height <= atlas.height;
    int first = 0;
    if (a.generation == generation && fits && atlasReadable) {
        if (a.revision == revision && a.height == uploadedHeight)
            return true;
        first = std::min(uploadedOpenRow, uploadedHeight);
    }
    if (!fits) {
        retire(atlas, VK_NULL_HANDLE);
        atlas = AtlasImage();
        atlasReadable = false;
        // Room for the atlas to grow in extended mode without a new image each time.
        int height = 64;
        while (height < a.height)
            height *= 2;
        if (!makeAtlas(a.width, height, &atlas))
            return false;
    }
    const VkDeviceSize bytes = static_cast<VkDeviceSize>(a.height - first) * a.width;
    if (first < a.height) {
        if (!ensureBuffer(&slot->staging, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT))
            return false;
        copyRows(a, first, cmd, slot);
    }
    generation = a.generation;
    revision = a.revision;
    uploadedHeight = a.height;
    uploadedOpenRow = a.openRow;
    return true;
}

// The slot's set names the current atlas image; updated only while the slot
// is recorded, when no frame in flight uses the set.
void VulkanRenderer::State::pointSet(Slot* slot) {
    if (slot->setAtlas == atlas.serial)
        return;
    VkDescriptorImageInfo image{VK_NULL_HANDLE, atlas.view,
                                VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    auto write = vkStruct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstSet = slot->set;
    write.dstBinding = 0;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &image;
    vk.vkUpdateDescriptorSets(info.device, 1, &write, 0, nullptr);
    slot->setAtlas = atlas.serial;
}

//-----------------------------------------------------------------------------

VulkanRenderer::VulkanRenderer() : state_(new State) {}

VulkanRenderer::VulkanRenderer(const VulkanRendererInfo& info) : VulkanRenderer() {
    restore(info);
}

VulkanRenderer::~VulkanRenderer() {
    release();
}

bool VulkanRenderer::ready() const {
    return state_->ready;
}

// The same device and frames in flight: only the target changed (a new
// swapchain), so everything but the pipeline stays, and the pipeline too when
// its format, samples and render pass are the same.
bool VulkanRenderer::restore(const VulkanRendererInfo& info) {
    State& s = *state_;
    if (s.ready && info.device == s.info.device && info.framesInFlight == s.info.framesInFlight) {
        const bool samePipeline = keyOf(info) == s.key;
        const VkPipeline old = s.pipeline;
        s.info = info;
        if (samePipeline)
            return true;
        s.retire(AtlasImage(), old);
        s.pipeline = VK_NULL_HANDLE;
        s.ready = s.makePipeline();
        return s.ready;
    }
    release();
    if (!info.device || info.framesInFlight == 0)
        return false;
    s.info = info;
    s.vk = DeviceFunctions();
    if (!s.load())
        return false;
    s.slots.assign(info.framesInFlight, Slot());
    s.ready = s.makeShared() && s.makePipeline();
    if (!s.ready)
        s.destroyShared();
    return s.ready;
}

void VulkanRenderer::release() {
    State& s = *state_;
    if (s.vk.vkDestroyPipeline && s.info.device)
        s.destroyShared();
    s.ready = false;
    s.vk = DeviceFunctions();
}

void VulkanRenderer::setExtent(std::uint32_t width, std::uint32_t height) {
    state_->info.width = width;
    state_->info.height = height;
}

void VulkanRenderer::upload(const ConsoleFrame& frame, VkCommandBuffer cmd,
                            std::uint32_t frameIndex) {
    State& s = *state_;
    if (!s.ready || frameIndex >= s.slots.size())
        return;
    s.slotBegins(frameIndex);
    Slot& slot = s.slots[frameIndex];
    slot.prepared = false;
    s.collectQuads(frame, &slot);
    if (s.quads.empty())
        return;
    // The shader's descriptor must name a readable image even for the band
    // alone: an atlas of one empty texel stands in before the first glyphs.
    static const GlyphAtlas kEmpty = [] {
        GlyphAtlas a;
        a.width = a.height = 1;
        a.pixels.assign(1, 0);
        return a;
    }();
    if (slot.glyphs ? !s.uploadAtlas(*frame.atlas, cmd, &slot)
                    : !s.atlasReadable && !s.uploadAtlas(kEmpty, cmd, &slot))
        return;
    slot.atlasSize[0] = slot.glyphs ? frame.atlas->width : 1;
    slot.atlasSize[1] = slot.glyphs ? frame.atlas->height : 1;
    const VkDeviceSize bytes = s.quads.size() * sizeof(Quad);
    if (!s.ensureBuffer(&slot.vertices, bytes, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT))
        return;
    std::memcpy(slot.vertices.data, s.quads.data(), static_cast<std::size_t>(bytes));
    s.pointSet(&slot);
    slot.prepared = true;
}

void VulkanRenderer::draw(const ConsoleFrame& frame, VkCommandBuffer cmd,
                          std::uint32_t frameIndex) {
    State& s = *state_;
    if (!s.ready || frameIndex >= s.slots.size() || !s.slots[frameIndex].prepared)
        return;
    Slot& slot = s.slots[frameIndex];
    slot.prepared = false;
    const std::uint32_t w = s.info.width, h = s.info.height;
    if (w == 0 || h == 0)
        return;
    s.vk.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, s.pipeline);
    s.vk.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, s.layout, 0, 1, &slot.set, 0,
                                 nullptr);
    const VkDeviceSize offset = 0;
    s.vk.vkCmdBindVertexBuffers(cmd, 0, 1, &slot.vertices.buffer, &offset);
    const VkViewport viewport{0.0f, 0.0f, float(w), float(h), 0.0f, 1.0f};
    s.vk.vkCmdSetViewport(cmd, 0, 1, &viewport);
    PushConstants push{{float(w), float(h)},
                       {slot.atlasSize[0], slot.atlasSize[1]},
                       isSrgb(s.info.colorFormat) ? 1 : 0};
    s.vk.vkCmdPushConstants(cmd, s.layout,
                            VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                            sizeof push, &push);
    VkRect2D scissor;
    if (slot.band && scissorOf(frame.bandBox, w, h, &scissor)) {
        s.vk.vkCmdSetScissor(cmd, 0, 1, &scissor);
        s.vk.vkCmdDraw(cmd, 4, 1, 0, 0);
    }
    const std::uint32_t text = slot.plain + slot.glyphs;
    if (text && scissorOf(frame.textBox, w, h, &scissor)) {
        s.vk.vkCmdSetScissor(cmd, 0, 1, &scissor);
        s.vk.vkCmdDraw(cmd, 4, text, 0, slot.band);
    }
}

} // namespace vorlik
