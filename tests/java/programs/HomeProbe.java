/*
 * Where the VM found its home, and a formatted number, which reads the class library's data
 * (lib/currency.data) from that home.
 */
public class HomeProbe {
    public static void main(String[] args) {
        System.out.println("java.home " + System.getProperty("java.home"));
        System.out.println(String.format("formatted %,d", 1234567));
    }
}
