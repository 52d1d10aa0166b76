#version 440
// The source cut to a box with rounded corners, antialiased over one pixel.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 boxSize; // the item's size in pixels
    float radius;
};
layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 fromCentre = abs(qt_TexCoord0 - 0.5) * boxSize;
    vec2 pastCorner = fromCentre - (boxSize * 0.5 - vec2(radius));
    float outside = length(max(pastCorner, 0.0)) + min(max(pastCorner.x, pastCorner.y), 0.0) - radius;
    float coverage = clamp(0.5 - outside, 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * coverage * qt_Opacity;
}
