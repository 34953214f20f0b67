#include "engine/render/ShaderProgram.h"

#include "engine/render/RenderBackend.h"

namespace eng {
namespace {

const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kUntintedVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* const kUntintedFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const kTexturedFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

const char* const kColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

const char* const kGreyFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

const char* const kTintFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_param;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    vec4 t = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(mix(t.rgb, u_param.rgb * t.a, u_param.a), t.a) * v_color;
}
)";

const char* const kAlphaTestFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform vec4 u_param;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_param.x)
        discard;
    gl_FragColor = c;
}
)";

ShaderProgram* makeBuiltin(const char* name, const char* fragment, const char* vertex = kVertexShader) {
    ShaderProgram* program = ShaderProgram::create(name, vertex, fragment);
    program->retain(); // built-ins live for the whole run
    return program;
}

} // namespace

ShaderProgram::~ShaderProgram() {
    if (RenderBackend* backend = RenderBackend::current())
        backend->forgetProgram(this);
}

const char* ShaderProgram::defaultVertexSource() {
    return kVertexShader;
}

ShaderProgram* ShaderProgram::builtin(Builtin which) {
    static ShaderProgram* programs[kBuiltinCount] = {
        makeBuiltin("textured", kTexturedFragment), makeBuiltin("color", kColorFragment),
        makeBuiltin("grey", kGreyFragment), makeBuiltin("tint", kTintFragment),
        makeBuiltin("alphaTest", kAlphaTestFragment),
        makeBuiltin("texturedUntinted", kUntintedFragment, kUntintedVertexShader)};
    static const bool marked = [] {
        for (ShaderProgram* program : programs)
            program->samplesAtTexCoordOnly_ = program->usesTexture_;
        return true;
    }();
    (void)marked;
    return programs[which];
}

ShaderProgram* ShaderProgram::create(const std::string& name, const std::string& vertexSource,
                                     const std::string& fragmentSource) {
    if (vertexSource.empty() || fragmentSource.empty())
        return nullptr;
    static uint64_t nextSerial = 1;
    auto* program = new ShaderProgram();
    program->serial_ = nextSerial++;
    program->name_ = name;
    program->vertexSource_ = vertexSource;
    program->fragmentSource_ = fragmentSource;
    program->usesTexture_ = fragmentSource.find("u_texture") != std::string::npos;
    program->defaultVertex_ = vertexSource == kVertexShader;
    program->autorelease();
    return program;
}

} // namespace eng
