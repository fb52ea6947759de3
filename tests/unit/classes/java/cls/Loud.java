package cls;

public interface Loud extends Greeter {
    default String greet() { return "LOUD"; }
}
