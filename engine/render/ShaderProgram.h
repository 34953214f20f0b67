#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <string>

namespace eng {

// A GLSL ES 1.00 program over the renderer's fixed vertex layout. Every program sees the attributes
// `a_position` (vec2, world points), `a_color` (vec4, premultiplied) and `a_texCoord` (vec2), and the
// uniforms `u_projection` (mat4), `u_texture` (sampler2D) and `u_param` (vec4: a free parameter that each
// draw carries; the tint program reads its colour from it, the alpha-test program its threshold). Each
// backend compiles a program the first time it draws with it and keeps the result itself, so a program
// outlives any number of GL contexts.
class ShaderProgram : public Ref {
public:
    enum Builtin {
        kTextured,  // texture x vertex colour
        kColor,     // vertex colour only
        kGrey,      // texture x vertex colour, turned to its luminance
        kTint,      // texture recoloured towards u_param.rgb by u_param.a, then x vertex colour
        kAlphaTest, // as kTextured, discarding fragments whose alpha is at most u_param.x (stencils)
        // The texture alone: what kTextured draws when every vertex colour is opaque white (the backend
        // picks it for such draws by itself).
        kTexturedUntinted,
        kBuiltinCount
    };

    // The shared built-in programs; they live for the whole run.
    static ShaderProgram* builtin(Builtin which);
    // Whether the program's vertex shader is the default one, which draws every vertex where it is.
    bool hasDefaultVertexShader() const { return defaultVertex_; }
    // A custom program from vertex and fragment source; null when a source is empty.
    static ShaderProgram* create(const std::string& name, const std::string& vertexSource,
                                 const std::string& fragmentSource);

    const std::string& name() const { return name_; }
    const std::string& vertexSource() const { return vertexSource_; }
    const std::string& fragmentSource() const { return fragmentSource_; }
    // The vertex shader of the built-in programs, for custom programs that only change the fragments.
    static const char* defaultVertexSource();
    // Whether the program samples u_texture (the colour-only program does not).
    bool usesTexture() const { return usesTexture_; }
    // Whether it reads the texture only where the vertices' texture coordinate says (the built-in
    // programs): drawn texel for pixel, such a program gives the same pixels with nearest filtering.
    bool samplesAtTexCoordOnly() const { return samplesAtTexCoordOnly_; }
    // Unique for the whole run (backends key what they compiled by it, never by address).
    uint64_t serial() const { return serial_; }

private:
    ShaderProgram() = default;
    ~ShaderProgram() override;

    std::string name_;
    std::string vertexSource_;
    std::string fragmentSource_;
    bool usesTexture_ = true;
    bool samplesAtTexCoordOnly_ = false;
    uint64_t serial_ = 0;
    bool defaultVertex_ = false;
};

} // namespace eng
