/*
 * Command-line arguments reach main unchanged and complete: count, order, empty arguments,
 * spaces, non-ASCII text and arguments that look like launcher options.
 */
public class Arguments {
    public static void main(String[] args) {
        System.out.println(args.length + " arguments");
        for (int i = 0; i < args.length; i++) {
            System.out.println(i + ": [" + args[i] + "] " + args[i].length());
        }
    }
}
