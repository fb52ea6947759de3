package clsx;

public class Stranger {
}
