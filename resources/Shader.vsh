// Passes the quad through; the picture is stretched to whatever the view's size is.
attribute vec4 vPosition;
attribute vec2 myTexCoord;
varying vec2 texCoord;

void main()
{
    gl_Position = vPosition;
    texCoord = myTexCoord;
}
