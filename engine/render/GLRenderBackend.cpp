/*
 * Plays a recorded command list into OpenGL ES 2. A list's vertices and indices are uploaded in
 * one go, then its commands run in order against a stack of targets, each entry with its own
 * scissors and clip level. The state struct mirrors what GL has bound so that draws can skip
 * repeated calls; code that binds or deletes a program, texture or array buffer must keep that
 * mirror in step. Clips use one stencil bit per nesting level. After submission the list is left
 * in flight, and the next one waits for it.
 */
#include "engine/render/GLRenderBackend.h"

#include "engine/base/Log.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TexelExact.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace eng {
namespace {

// Fixed slots shared by all programs, so the vertex arrays are enabled once per list and need no
// lookup per program.
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kColorAttribute = 1;
constexpr GLuint kTexCoordAttribute = 2;
// A run of quads drawn texel for pixel inside a draw gets a draw call of its own (with nearest sampling)
// only when it covers at least this many pixels.
constexpr double kMinNearestRunPixels = 4096.0;

// The GL program built for one ShaderProgram, with the uniform values last sent to it. GL keeps
// uniforms in the program object, so these records stay true while other programs are in use.
struct CompiledProgram {
    GLuint id = 0; // 0: failed to compile, never tried again
    GLint projection = -1;
    GLint texture = -1;
    GLint param = -1;
    // Differs from the state's counter, which starts at 0 and only grows, so the first draw
    // uploads the matrix.
    int projectionSerial = -1;
    Color4F param_{-1.f, -1.f, -1.f, -1.f};
};

GLuint compileShader(GLenum type, const std::string& source, const std::string& name) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // On failure the log goes out and 0 is returned, a name glDeleteShader ignores, so the caller
    // can delete both shaders without checking which one failed.
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        logError("shader '%s' failed to compile: %s", name.c_str(), info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Converts premultiplied RGBA8888 rows to a 16-bit format.
std::vector<uint16_t> packPixels(const uint8_t* pixels, int count, PixelFormat format) {
    std::vector<uint16_t> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = pixels + size_t(i) * 4;
        // Low bits are cut off, not rounded. For 565, (255, 128, 64) becomes 31, 32 and 8, packed
        // as 0xFC08 with the alpha dropped; in the other layout, with alpha 255, it becomes
        // 0xF84F.
        if (format == PixelFormat::kRGB565)
            out[size_t(i)] = uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
        else
            out[size_t(i)] =
                uint16_t(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) | (p[3] >> 4));
    }
    return out;
}

// Fills a column-major matrix mapping the world rectangle to -1..1. For x from 0 to 200 the scale
// is 0.01 and the offset -1, so 0 lands on -1 and 200 on 1. Width and height must not be zero, as
// both are divided by.
void orthographic(const Rect& world, float out[16]) {
    std::memset(out, 0, sizeof(float) * 16);
    float l = world.minX(), r = world.maxX(), b = world.minY(), t = world.maxY();
    out[0] = 2.f / (r - l);
    out[5] = 2.f / (t - b);
    out[10] = -1.f;
    out[12] = -(r + l) / (r - l);
    out[13] = -(t + b) / (t - b);
    out[15] = 1.f;
}

} // namespace

struct GLRenderBackend::State {
    // A texture's size and filters: its own (as made or set) and the one its sampler has now.
    struct TextureSlot {
        int width = 0, height = 0;
        GLint own = GL_LINEAR;
        GLint current = GL_LINEAR;
    };
    std::unordered_map<GLuint, TextureSlot> textures;
    bool nearestWhereExact = true;
    // Refilled for each draw that is split; as a member it can keep its capacity between draws.
    std::vector<TexelRun> runs;
    SamplingStats sampling;

    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::map<uint64_t, CompiledProgram> programs; // by ShaderProgram::serial
    std::map<GLuint, GLuint> framebufferStencil;  // framebuffer -> its stencil renderbuffer

    // One level of the target stack. The clip level is the number of low stencil bits a pixel must
    // have set, and each scissor is already cut to the ones beneath it, so only the last counts.
    struct TargetFrame {
        RenderTargetInfo info;
        int clipLevel = 0;
        std::vector<Rect> scissors;
    };
    std::vector<TargetFrame> targets;
    // Raised whenever a target is applied; a program whose own number lags behind reloads its
    // projection.
    int projectionSerial = 0;
    GLuint boundProgram = 0;
    GLuint boundTexture = 0;
    GLuint boundArrayBuffer = 0;
    bool inFlight = false; // a list was submitted and not waited for
    bool blendEnabled = false;
    // Equals no GL ES 2 blend factor, so the first blended draw sets the function.
    BlendFunc blend{0xFFFF, 0xFFFF};
    const ShaderProgram* textured = ShaderProgram::builtin(ShaderProgram::kTextured);
    const ShaderProgram* texturedUntinted = ShaderProgram::builtin(ShaderProgram::kTexturedUntinted);

    CompiledProgram* ensureProgram(const ShaderProgram* program) {
        auto found = programs.find(program->serial());
        if (found != programs.end())
            return found->second.id ? &found->second : nullptr;
        // The entry goes in before compiling, so the early returns below leave an id of 0 behind,
        // which the lookup above reads as failed. Map nodes do not move, so the returned pointer
        // survives later insertions.
        CompiledProgram& compiled = programs[program->serial()];
        GLuint vs = compileShader(GL_VERTEX_SHADER, program->vertexSource(), program->name());
        GLuint fs = compileShader(GL_FRAGMENT_SHADER, program->fragmentSource(), program->name());
        if (!vs || !fs) {
            glDeleteShader(vs);
            glDeleteShader(fs);
            return nullptr;
        }
        GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        // Attribute locations take effect at link time, so they are bound before it.
        glBindAttribLocation(id, kPositionAttribute, "a_position");
        glBindAttribLocation(id, kColorAttribute, "a_color");
        glBindAttribLocation(id, kTexCoordAttribute, "a_texCoord");
        glLinkProgram(id);
        // Attached shaders are only marked here; GL frees them along with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[1024] = {};
            glGetProgramInfoLog(id, sizeof info, nullptr, info);
            logError("shader '%s' failed to link: %s", program->name().c_str(), info);
            glDeleteProgram(id);
            return nullptr;
        }
        compiled.id = id;
        compiled.projection = glGetUniformLocation(id, "u_projection");
        compiled.texture = glGetUniformLocation(id, "u_texture");
        compiled.param = glGetUniformLocation(id, "u_param");
        // A uniform can be set only on the program in use. The sampler stays on unit 0, the unit
        // execute makes active, so it is set just this once.
        glUseProgram(id);
        if (compiled.texture >= 0)
            glUniform1i(compiled.texture, 0);
        boundProgram = id;
        return &compiled;
    }

    // Brings GL in line with the top of the stack, which must not be empty. It runs after a pop as
    // well as a push, because viewport, scissor and stencil test are context state that GL does
    // not keep per framebuffer.
    void applyTarget() {
        const TargetFrame& frame = targets.back();
        glBindFramebuffer(GL_FRAMEBUFFER, frame.info.framebuffer);
        glViewport(frame.info.viewportX, frame.info.viewportY, frame.info.viewportWidth,
                   frame.info.viewportHeight);
        ++projectionSerial;
        applyScissor();
        applyStencilTest();
    }

    void applyScissor() {
        const TargetFrame& frame = targets.back();
        if (frame.scissors.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        Rect r = frame.scissors.back();
        const RenderTargetInfo& t = frame.info;
        float sx = t.viewportWidth / t.world.size.width, sy = t.viewportHeight / t.world.size.height;
        // Edges are rounded, not the size, so neighbouring rectangles share an edge without gap or
        // overlap. At two pixels per unit with both origins at 0, 10.2 to 20.3 gives 20 to 41, a
        // width of 21.
        int x0 = int(std::floor(t.viewportX + (r.minX() - t.world.minX()) * sx + 0.5f));
        int y0 = int(std::floor(t.viewportY + (r.minY() - t.world.minY()) * sy + 0.5f));
        int x1 = int(std::floor(t.viewportX + (r.maxX() - t.world.minX()) * sx + 0.5f));
        int y1 = int(std::floor(t.viewportY + (r.maxY() - t.world.minY()) * sy + 0.5f));
        glEnable(GL_SCISSOR_TEST);
        // GL rejects a negative size; zero is valid and lets nothing through.
        glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }

    void applyStencilTest() {
        int level = targets.back().clipLevel;
        if (level <= 0) {
            glDisable(GL_STENCIL_TEST);
            return;
        }
        // Level 3 gives mask 7: a pixel passes only with bits 0, 1 and 2 all set, that is, inside
        // all three nested clips.
        GLuint mask = (1u << level) - 1u;
        glEnable(GL_STENCIL_TEST);
        // Ordinary draws must not alter the clip bits they are tested against.
        glStencilMask(0);
        glStencilFunc(GL_EQUAL, GLint(mask), mask);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }

    // Sets the bound texture's sampler to `mode` when it has another.
    static void useFilter(TextureSlot& slot, GLint mode) {
        // The filter belongs to the texture object, so the slot passed in must be that of the
        // texture bound now, or the record and GL drift apart.
        if (slot.current == mode)
            return;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
        slot.current = mode;
    }

    static void drawElements(uint32_t indexStart, uint32_t indexCount) {
        // GL wants a byte offset into the bound index buffer: index 6 is byte 12.
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(uintptr_t(indexStart) * sizeof(uint16_t)));
    }

    // Whether every vertex of the draw is opaque white, so the texture alone gives its pixels.
    static bool untinted(const CommandList& list, const RenderCommand& c) {
        const Vertex* v = c.vertexBuffer ? c.keptVertices : list.vertices.data();
        // Without vertices to inspect the answer is no, which keeps the tinting program, correct
        // for any colour.
        if (!v)
            return false;
        // The four bytes combined with AND give 255 only when each is 255; the scan ends at the
        // first tinted vertex.
        for (const Vertex *p = v + c.vertexStart, *end = p + c.vertexCount; p != end; ++p)
            if ((p->color.r & p->color.g & p->color.b & p->color.a) != 255)
                return false;
        return true;
    }

    // Brings program, uniforms, texture, blending and vertex source in line with the command,
    // touching only what differs, then issues one draw call or one per run. A program that failed
    // to build drops the draw.
    void draw(const CommandList& list, const RenderCommand& c) {
        const ShaderProgram* program = c.program;
        if (program == textured && untinted(list, c))
            program = texturedUntinted;
        CompiledProgram* found = program ? ensureProgram(program) : nullptr;
        if (!found)
            return;
        CompiledProgram& compiled = *found;
        GLuint id = compiled.id;
        if (boundProgram != id) {
            glUseProgram(id);
            boundProgram = id;
        }
        if (compiled.projectionSerial != projectionSerial) {
            float matrix[16];
            orthographic(targets.back().info.world, matrix);
            glUniformMatrix4fv(compiled.projection, 1, GL_FALSE, matrix);
            compiled.projectionSerial = projectionSerial;
        }
        if (compiled.param >= 0 && !(compiled.param_ == c.param)) {
            glUniform4f(compiled.param, c.param.r, c.param.g, c.param.b, c.param.a);
            compiled.param_ = c.param;
        }
        if (program->usesTexture() && boundTexture != c.texture) {
            glBindTexture(GL_TEXTURE_2D, c.texture);
            boundTexture = c.texture;
        }
        bool wantBlend = !(c.blend == BlendFunc::disabled());
        if (wantBlend != blendEnabled) {
            wantBlend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            blendEnabled = wantBlend;
        }
        // With blending off the recorded function is left alone, since GL still holds it and a
        // later blended draw may need the same one.
        if (wantBlend && !(blend == c.blend)) {
            glBlendFunc(c.blend.src, c.blend.dst);
            blend = c.blend;
        }
        // Bound before the attribute pointers are set, because each pointer refers to the array
        // buffer bound at that moment.
        const GLuint arrayBuffer = c.vertexBuffer ? c.vertexBuffer : vertexBuffer;
        if (arrayBuffer != boundArrayBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
            boundArrayBuffer = arrayBuffer;
        }
        // A kept buffer's run is drawn from its own first vertex, so the attributes point at its start.
        const char* base =
            c.vertexBuffer ? nullptr : reinterpret_cast<const char*>(uintptr_t(c.vertexStart) * sizeof(Vertex));
        // For streamed vertices the base moves to the command's first vertex, so its 16-bit
        // indices count from there and the list as a whole may hold more vertices than such an
        // index can reach.
        glVertexAttribPointer(kPositionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base);
        // Colour bytes are normalised on the way in: 255 arrives in the shader as 1.0, 128 as
        // about 0.502.
        glVertexAttribPointer(kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              base + offsetof(Vertex, color));
        glVertexAttribPointer(kTexCoordAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              base + offsetof(Vertex, u));
        TextureSlot* slot = nullptr;
        // A texture that createTexture did not record has no slot; its filter is then left as it
        // is and the draw is not split.
        if (program->usesTexture()) {
            auto found = textures.find(c.texture);
            slot = found == textures.end() ? nullptr : &found->second;
        }
        // Kept vertices are drawn without indices and never split. The texture's own filter is put
        // back first, as an earlier split draw may have left it on nearest.
        if (c.vertexBuffer) {
            if (slot)
                useFilter(*slot, slot->own);
            glDrawArrays(GL_TRIANGLES, GLint(c.vertexStart), GLsizei(c.vertexCount));
            return;
        }
        // Splitting needs a texture that filters linearly by its own setting and a program that
        // samples only at the given coordinate; otherwise one call with the texture's own filter
        // does.
        if (!slot || slot->own != GL_LINEAR || !nearestWhereExact || !program->samplesAtTexCoordOnly()) {
            if (slot)
                useFilter(*slot, slot->own);
            drawElements(c.indexStart, c.indexCount);
            return;
        }
        // Runs drawn texel for pixel sample nearest: the same texels as linear at their centres.
        sampling.nearestPixels += texelRuns(list, c, PixelMapping::forTarget(targets.back().info), slot->width,
                                            slot->height, kMinNearestRunPixels, runs);
        // The draw would have cost one call anyway, so three runs add two.
        sampling.addedDrawCalls += int(runs.size()) - 1;
        for (const TexelRun& run : runs) {
            // The last run's filter stays in place; the next draw with this texture compares
            // against it.
            useFilter(*slot, run.exact ? GL_NEAREST : GL_LINEAR);
            drawElements(run.indexStart, run.indexCount);
        }
    }
};

// Needs a current GL context, as do the other methods that call GL.
GLRenderBackend::GLRenderBackend() : state_(std::make_unique<State>()) {
    glGenBuffers(1, &state_->vertexBuffer);
    glGenBuffers(1, &state_->indexBuffer);
    // Rows are tightly packed: a 16-bit texture 3 pixels wide has 6-byte rows, which the default
    // alignment of 4 would read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

GLRenderBackend::~GLRenderBackend() {
    for (auto& [program, compiled] : state_->programs)
        if (compiled.id)
            glDeleteProgram(compiled.id);
    glDeleteBuffers(1, &state_->vertexBuffer);
    glDeleteBuffers(1, &state_->indexBuffer);
    // Cleared only while it still points here, so a backend made current since then stays in
    // place.
    if (RenderBackend::current() == this)
        RenderBackend::setCurrent(nullptr);
}

unsigned GLRenderBackend::createTexture(int width, int height, PixelFormat format, const uint8_t* pixels,
                                        TextureFilter filter) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    state_->boundTexture = id;
    // GL ES 2 requires clamping for textures whose sides are not powers of two; with repeat they
    // would sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLint mode = filter == TextureFilter::kNearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
    state_->textures[id] = {width, height, mode, mode};
    // Without pixels the storage is 32-bit RGBA whatever format was asked for, and its contents
    // are undefined until something is drawn or uploaded.
    if (format == PixelFormat::kRGBA8888 || !pixels) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        std::vector<uint16_t> packed = packPixels(pixels, width * height, format);
        bool rgb = format == PixelFormat::kRGB565;
        glTexImage2D(GL_TEXTURE_2D, 0, rgb ? GL_RGB : GL_RGBA, width, height, 0, rgb ? GL_RGB : GL_RGBA,
                     rgb ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_SHORT_4_4_4_4, packed.data());
    }
    return id;
}

void GLRenderBackend::setTextureFilter(unsigned texture, TextureFilter filter) {
    glBindTexture(GL_TEXTURE_2D, texture);
    state_->boundTexture = texture;
    GLint mode = filter == TextureFilter::kNearest ? GL_NEAREST : GL_LINEAR;
    auto found = state_->textures.find(texture);
    // An unrecorded texture gets the filter directly and stays unrecorded, so draws leave its
    // sampler alone.
    if (found == state_->textures.end()) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
        return;
    }
    found->second.own = mode;
    State::useFilter(found->second, mode);
}

void GLRenderBackend::destroyTexture(unsigned texture) {
    // GL falls back to texture 0 when the bound one is deleted and may hand the name out again, so
    // the record must not go on naming it.
    if (state_->boundTexture == texture)
        state_->boundTexture = 0;
    state_->textures.erase(texture);
    GLuint id = texture;
    glDeleteTextures(1, &id);
}

// Wraps a texture as a render target with a stencil of its own, which clips drawn inside it need.
// Returns 0 when GL finds the combination incomplete, after deleting both objects.
unsigned GLRenderBackend::createFramebuffer(unsigned texture, int width, int height) {
    GLuint framebuffer = 0, stencil = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Where the packed format exists, one renderbuffer serves as both depth and stencil
    // attachment; otherwise a stencil-only one is used.
    if (extensions && std::strstr(extensions, "GL_OES_packed_depth_stencil")) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Framebuffer 0 is left bound; applyTarget binds the right one at the next push.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        logError("render target %dx%d incomplete (0x%x)", width, height, status);
        glDeleteRenderbuffers(1, &stencil);
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    state_->framebufferStencil[framebuffer] = stencil;
    return framebuffer;
}

// The stencil goes with its framebuffer; the colour texture is left to whoever made it.
void GLRenderBackend::destroyFramebuffer(unsigned framebuffer) {
    auto it = state_->framebufferStencil.find(framebuffer);
    if (it != state_->framebufferStencil.end()) {
        glDeleteRenderbuffers(1, &it->second);
        state_->framebufferStencil.erase(it);
    }
    GLuint id = framebuffer;
    glDeleteFramebuffers(1, &id);
}

// Dropping the entry also forgets a failed build, so a later draw with the same serial compiles
// afresh.
void GLRenderBackend::forgetProgram(const ShaderProgram* program) {
    auto found = state_->programs.find(program->serial());
    if (found == state_->programs.end())
        return;
    if (found->second.id) {
        if (state_->boundProgram == found->second.id)
            state_->boundProgram = 0;
        glDeleteProgram(found->second.id);
    }
    state_->programs.erase(found);
}

unsigned GLRenderBackend::createVertexBuffer(const Vertex* vertices, int count) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    updateVertexBuffer(buffer, vertices, count);
    return buffer;
}

void GLRenderBackend::updateVertexBuffer(unsigned buffer, const Vertex* vertices, int count) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    state_->boundArrayBuffer = buffer;
    // Replaces the whole storage, so the new count may differ from the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * sizeof(Vertex)), vertices, GL_STATIC_DRAW);
}

void GLRenderBackend::destroyVertexBuffer(unsigned buffer) {
    if (state_->boundArrayBuffer == buffer)
        state_->boundArrayBuffer = 0;
    GLuint id = buffer;
    glDeleteBuffers(1, &id);
}

// Waits for the previous list, uploads this one, resets the GL state that draws rely on, and plays
// the commands. Sampling counts start over with each list.
void GLRenderBackend::execute(const CommandList& list) {
    State& s = *state_;
    s.sampling = {};
    if (s.inFlight)
        glFinish();
    s.inFlight = false;
    glBindBuffer(GL_ARRAY_BUFFER, s.vertexBuffer);
    s.boundArrayBuffer = s.vertexBuffer;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(Vertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint16_t)),
                 list.indices.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    glEnableVertexAttribArray(kColorAttribute);
    glEnableVertexAttribArray(kTexCoordAttribute);
    glActiveTexture(GL_TEXTURE0);
    // Other code may have changed bindings between lists. Zero would not do here: a command with
    // texture 0 would match it and skip the bind. Uniform records need no reset, as they live in
    // the programs.
    s.boundTexture = ~0u;
    s.boundProgram = 0;
    glUseProgram(0);
    s.blendEnabled = false;
    glDisable(GL_BLEND);
    s.blend = {0xFFFF, 0xFFFF};

    for (const RenderCommand& c : list.commands) {
        switch (c.type) {
        case RenderCommand::Type::kDraw:
            // A draw from a kept buffer needs a positive indexCount too, although it is drawn by
            // its vertexCount.
            if (!s.targets.empty() && c.indexCount > 0)
                s.draw(list, c);
            break;
        case RenderCommand::Type::kClear:
            // glClear obeys the scissor, so it is switched off to reach the whole target, and the
            // target's own tests are put back afterwards.
            glDisable(GL_SCISSOR_TEST);
            // Targets hold premultiplied colour: (1, 0.5, 0) at alpha 0.5 is cleared as (0.5,
            // 0.25, 0, 0.5).
            glClearColor(c.clearColor.r * c.clearColor.a, c.clearColor.g * c.clearColor.a,
                         c.clearColor.b * c.clearColor.a, c.clearColor.a);
            // Colour only: depth is never used, and every clip clears its own stencil bit before
            // writing it, so the stencil needs no clear here (on software rasterisers a combined
            // depth-stencil buffer is the costliest part of a clear).
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT);
            if (!s.targets.empty())
                s.applyScissor(), s.applyStencilTest();
            break;
        case RenderCommand::Type::kPushTarget:
            // A new target starts with no clip and no scissor; those of the outer one wait on the
            // stack and return with the pop.
            s.targets.push_back({c.target, 0, {}});
            s.applyTarget();
            break;
        case RenderCommand::Type::kPopTarget:
            if (!s.targets.empty())
                s.targets.pop_back();
            if (!s.targets.empty())
                s.applyTarget();
            break;
        case RenderCommand::Type::kBeginClip: {
            if (s.targets.empty() || c.clipLevel > 8)
                break;
            // Levels count from 1 to 8, one per stencil bit: level 3 uses bit value 4. The write
            // mask confines both the clear and the shape to that bit, so the outer clips' bits
            // survive.
            GLuint bit = 1u << (c.clipLevel - 1);
            glEnable(GL_STENCIL_TEST);
            glStencilMask(bit);
            // A normal clip starts at 0 and its shape writes 1; an inverted one starts at 1 and
            // its shape writes 0, so what lies outside the shape passes.
            glClearStencil(c.inverted ? 0xFF : 0);
            glClear(GL_STENCIL_BUFFER_BIT);
            // The test fails for every fragment, and failing is what writes the reference value.
            // The shape may spill outside the outer clips, since later draws must match all the
            // bits.
            glStencilFunc(GL_NEVER, c.inverted ? 0 : GLint(bit), bit);
            glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            s.targets.back().clipLevel = c.clipLevel - 1;
            break;
        }
        case RenderCommand::Type::kEndClipStencil:
            if (s.targets.empty())
                break;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // From here on draws are tested against this level too. Capped at 8, where the mask is
            // 255, so deeper levels go on testing the eight outer ones.
            s.targets.back().clipLevel = std::min(c.clipLevel, 8);
            s.applyStencilTest();
            break;
        case RenderCommand::Type::kEndClip:
            if (s.targets.empty())
                break;
            // Ending level 3 returns to mask 3. Its old bit stays in the buffer, ignored until the
            // next clip at that level clears it.
            s.targets.back().clipLevel = std::min(c.clipLevel - 1, 8);
            s.applyStencilTest();
            break;
        case RenderCommand::Type::kPushScissor:
            if (s.targets.empty())
                break;
            {
                auto& scissors = s.targets.back().scissors;
                // Storing the intersection means an inner scissor can only shrink the area, and a
                // pop needs no recalculation.
                scissors.push_back(scissors.empty() ? c.rect : scissors.back().intersection(c.rect));
                s.applyScissor();
            }
            break;
        case RenderCommand::Type::kPopScissor:
            if (s.targets.empty() || s.targets.back().scissors.empty())
                break;
            s.targets.back().scissors.pop_back();
            s.applyScissor();
            break;
        }
    }
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    // Handed to the GPU now, waited for before the next list: one frame in flight at most. A swap that
    // does not wait (offscreen surfaces, vsync off) would otherwise let a GPU that falls behind queue
    // frame after frame, each holding its vertices and commands.
    glFlush();
    s.inFlight = true;
}

bool GLRenderBackend::readPixels(unsigned framebuffer, int x, int y, int width, int height,
                                 std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0)
        return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Read into a separate buffer, so the caller's vector is untouched when GL reports an error.
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR)
        return false;
    rgba.resize(raw.size());
    size_t row = size_t(width) * 4;
    // GL returns the bottom row first; the copy flips it, so with height 3 output row 0 comes from
    // raw row 2.
    for (int r = 0; r < height; ++r)
        std::memcpy(rgba.data() + size_t(r) * row, raw.data() + size_t(height - 1 - r) * row, row);
    // What was drawn is premultiplied; images keep straight alpha.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        // Adding half the alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        // A channel above its alpha would pass 255, hence the cap; alpha 0 cannot be divided by
        // and 255 changes nothing.
        uint8_t a = rgba[i + 3];
        if (a == 0 || a == 255)
            continue;
        for (int k = 0; k < 3; ++k)
            rgba[i + size_t(k)] = uint8_t(std::min(255, (rgba[i + size_t(k)] * 255 + a / 2) / a));
    }
    return true;
}

// Needs no GL call: the next draw of each texture corrects its filter if it was left on nearest.
void GLRenderBackend::setNearestWhereTexelExact(bool enabled) {
    state_->nearestWhereExact = enabled;
}

RenderBackend::SamplingStats GLRenderBackend::lastSamplingStats() const {
    return state_->sampling;
}

void GLRenderBackend::finish() {
    glFinish();
    // Everything submitted is done, so the next execute need not wait again.
    state_->inFlight = false;
}

} // namespace eng
