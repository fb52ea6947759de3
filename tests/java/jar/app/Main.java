/*
 * A program loaded from a jar: its classes, a resource beside them, its manifest's main class
 * and the class path that names the jar.
 */
package app;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

public class Main {
    public static void main(String[] args) throws IOException {
        System.out.println("running " + Main.class.getName() + " with " + args.length
                + " arguments");
        System.out.println(new Greeting("jar").text());
        try (InputStream in = Main.class.getResourceAsStream("message.txt")) {
            BufferedReader reader = new BufferedReader(new InputStreamReader(in,
                    StandardCharsets.UTF_8));
            System.out.println("resource: " + reader.readLine());
        }
        System.out.println("missing resource " + Main.class.getResource("/no/such/file"));
        String classPath = System.getProperty("java.class.path");
        System.out.println("class path " + new File(classPath).getName());
        System.out.println("loaded by the application loader "
                + (Main.class.getClassLoader() == ClassLoader.getSystemClassLoader()));
        for (String arg : args) {
            System.out.println("argument " + arg);
        }
    }
}
