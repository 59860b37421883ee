// One YUV 4:2:0 sample to RGB: BT.601 with limited range (luma 16-235, chroma 16-240), as cameras
// encode their H.264.
precision mediump float;

varying vec2 texCoord;
uniform sampler2D Ytex;
uniform sampler2D Utex;
uniform sampler2D Vtex;

void main()
{
    float y = 1.164 * (texture2D(Ytex, texCoord).r - 16.0 / 255.0);
    float u = texture2D(Utex, texCoord).r - 128.0 / 255.0;
    float v = texture2D(Vtex, texCoord).r - 128.0 / 255.0;
    gl_FragColor = vec4(clamp(vec3(y + 1.596 * v,
                                   y - 0.392 * u - 0.813 * v,
                                   y + 2.017 * u), 0.0, 1.0), 1.0);
}
