#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <random>
#include <string>
#include <vector>

namespace eng {

class PlistValue;

// An emitter read from a particle-designer ".plist" dictionary. Gravity mode moves particles with a speed
// along an angle, gravity and radial/tangential acceleration; radius mode turns them around the emitter
// while their radius goes from the start to the end radius. Colour, size and spin go from start to finish
// values over each particle's life, each value with its variance. Particles live in the emitter's space
// (they move with it). A finite duration stops emission; with auto-remove the emitter leaves its parent
// once its last particle has died.
class ParticleSystem : public Node {
public:
    enum class Mode { kGravity = 0, kRadius = 1 };
    static constexpr float kDurationInfinity = -1.f;
    // The most particles a file may ask for; a larger count (a damaged file) is taken as this.
    static constexpr int kMaxParticles = 10000;

    struct Config {
        int maxParticles = 100;
        float duration = kDurationInfinity;
        Mode mode = Mode::kGravity;
        float emissionRate = 0.f; // particles per second; 0 = maxParticles / life
        float angle = 90.f, angleVariance = 0.f;
        float life = 1.f, lifeVariance = 0.f;
        float startSize = 16.f, startSizeVariance = 0.f;
        float endSize = -1.f, endSizeVariance = 0.f; // -1: the start size throughout
        float startSpin = 0.f, startSpinVariance = 0.f, endSpin = 0.f, endSpinVariance = 0.f;
        Color4F startColor{1.f, 1.f, 1.f, 1.f}, startColorVariance{0.f, 0.f, 0.f, 0.f};
        Color4F endColor{1.f, 1.f, 1.f, 0.f}, endColorVariance{0.f, 0.f, 0.f, 0.f};
        Vec2 positionVariance;
        // Gravity mode.
        Vec2 gravity;
        float speed = 0.f, speedVariance = 0.f;
        float radialAcceleration = 0.f, radialAccelerationVariance = 0.f;
        float tangentialAcceleration = 0.f, tangentialAccelerationVariance = 0.f;
        // Radius mode.
        float startRadius = 0.f, startRadiusVariance = 0.f;
        float endRadius = 0.f, endRadiusVariance = 0.f;
        float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;
        BlendFunc blend{blend::kSrcAlpha, blend::kOne};
        std::string textureFileName;
    };

    // Reads the emitter file; null when it cannot be read or names no usable texture.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const Config& config, Texture* texture);
    // Parses a dictionary; the texture is the named file next to the plist, else the embedded image.
    static bool parseConfig(const PlistValue& dict, Config& out);
    static Texture* loadTexture(const PlistValue& dict, const std::string& plistFile);

    const Config& getConfig() const { return config_; }
    void setTexture(Texture* texture) { texture_ = texture; }
    Texture* getTexture() const { return texture_.get(); }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float getEmissionRate() const { return emissionRate_; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setBlendFunc(BlendFunc blend) { config_.blend = blend; }

    size_t getParticleCount() const { return particles_.size(); }
    bool isActive() const { return active_; }
    void stopSystem();
    void resetSystem();

    // Advances the simulation; the emitter schedules it every frame while it is on screen.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint32_t flags) override;

protected:
    ParticleSystem() = default;
    bool initWithConfig(const Config& config, Texture* texture);

private:
    struct Particle {
        Vec2 position, start;
        Vec2 direction; // gravity mode: velocity
        float radialAcceleration = 0.f, tangentialAcceleration = 0.f;
        float angle = 0.f, radius = 0.f, deltaRadius = 0.f, degreesPerSecond = 0.f; // radius mode
        Color4F color, deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
    };

    float random(); // -1 .. 1
    void emitParticle();

    Config config_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    std::vector<Vertex> quads_;
    std::mt19937 rng_{5489u};
    float emissionRate_ = 0.f;
    float emitCounter_ = 0.f;
    float elapsed_ = 0.f;
    bool active_ = true;
    bool autoRemove_ = false;
};

} // namespace eng
