/*
 * The first program: one line on standard output and exit code 0.
 */
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello, World!");
    }
}
