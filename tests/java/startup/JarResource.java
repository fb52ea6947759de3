/*
 * Reads a resource from its own jar both ways a program usually does: the class's resource
 * stream, and the URL's stream.
 */
import java.io.IOException;
import java.io.InputStream;
import java.net.URL;

public class JarResource {
    public static void main(String[] args) throws IOException {
        try (InputStream in = JarResource.class.getResourceAsStream("resource.txt")) {
            System.out.println("stream: " + in.read() + " first byte");
        }
        URL url = JarResource.class.getResource("/resource.txt");
        try (InputStream in = url.openStream()) {
            System.out.println("url: " + in.read() + " first byte");
        }
    }
}
